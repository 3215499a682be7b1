/*
 * Runs modal dialogs described by a template. runDialog turns each control into a Qt widget,
 * scales it from dialog units to pixels and records it by id. It then hands the dialog procedure
 * Init, Paint, mouse, timer and Command messages until endDialog is called. The Dialog record is
 * the shared state: DialogWidget forwards Qt events into the procedure through it, and the item
 * functions look widgets up by id and act by their Qt type. Drawing goes into a Surface that the
 * widget copies on repaint. When a modal script is active, the script answers in place of exec.
 */
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>

#include "platform/ui/modal_script.h"
#include "platform/ui/qt/qt_internal.h"

class DialogWidget;

struct Dialog {
    const DialogTemplate* dialogTemplate = nullptr;
    DialogProc procedure = nullptr;
    void* userData = nullptr;
    DialogWidget* widget = nullptr;
    Surface surface;
    // Controls with a negative id are not entered here, so no item function can reach them.
    std::map<int, QWidget*> items;
    // Program timer id to Qt timer id; timerEvent searches it to translate back.
    std::map<int, int> timers;
    // Character limits set by limitItemText; the multi-line edit handler trims to them.
    std::map<int, int> textLimits;
    int result = 0;
    // Set by endDialog; if it is already set after Init, runDialog never calls exec.
    bool ended = false;
};

class DialogWidget : public QDialog {
public:
    DialogWidget(Dialog* dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
        // Without tracking, MouseMove would arrive only while a button is held.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        dialog_->surface.fitToWidget();
        // The procedure redraws only when the surface is marked, as invalidateDialog does;
        // otherwise the last picture is copied again. The flag is cleared before the call, so a
        // mark made during Paint survives for the next repaint.
        if (dialog_->surface.needsPaint) {
            dialog_->surface.needsPaint = false;
            dialog_->procedure(dialog_, DialogMessage::Paint, 0, 0);
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), dialog_->surface.image);
    }
    void mousePressEvent(QMouseEvent* event) override {
        send(event->button() == Qt::LeftButton ? DialogMessage::LeftButtonDown : DialogMessage::RightButtonDown, event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        send(event->button() == Qt::LeftButton ? DialogMessage::LeftButtonUp : DialogMessage::RightButtonUp, event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // A right double click reaches the procedure as a plain RightButtonDown.
        send(event->button() == Qt::LeftButton ? DialogMessage::LeftDoubleClick : DialogMessage::RightButtonDown, event);
    }
    void mouseMoveEvent(QMouseEvent* event) override { send(DialogMessage::MouseMove, event); }
    void timerEvent(QTimerEvent* event) override {
        // Qt ids with no entry, such as those of timers already killed, are ignored.
        for (const auto& [id, qtId] : dialog_->timers) {
            if (qtId == event->timerId()) {
                dialog_->procedure(dialog_, DialogMessage::Timer, static_cast<uintptr_t>(id), 0);
                return;
            }
        }
    }
    // Escape and the close box call reject. Instead of closing, this sends Command 2 to the
    // procedure, which decides whether to call endDialog.
    void reject() override { dialog_->procedure(dialog_, DialogMessage::Command, 2, 0); }

private:
    void send(DialogMessage message, QMouseEvent* event) {
        QPoint p = event->position().toPoint();
        // The point goes in lParam in dialog client pixels; wParam is 0.
        dialog_->procedure(dialog_, message, 0, packPoint(p.x(), p.y()));
    }
    Dialog* dialog_;
};

namespace {

// The bytes a text item was given, so that a text shown and left alone gives them back.
constexpr const char* kSourceBytes = "sourceBytes";

// Kinds outside the switch give nullptr. Clickable kinds send Command with the control's id;
// edits, labels, list boxes and frames send nothing.
QWidget* makeControl(Dialog* dialog, const DialogControl& control, QWidget* parent) {
    QString text = QString::fromUtf8(control.text);
    int id = control.id;
    auto command = [dialog, id]() { dialog->procedure(dialog, DialogMessage::Command, static_cast<uintptr_t>(id), 0); };
    switch (control.kind) {
        case ControlKind::Static: return new QLabel(text, parent);
        case ControlKind::StaticCentered: {
            auto* label = new QLabel(text, parent);
            label->setAlignment(Qt::AlignCenter);
            return label;
        }
        case ControlKind::Edit: return new QLineEdit(text, parent);
        case ControlKind::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(text, parent);
            // A line edit gets setMaxLength from limitItemText, but this widget is trimmed after
            // each change instead; with no entry in textLimits, nothing is trimmed.
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [dialog, id, edit]() {
                auto limit = dialog->textLimits.find(id);
                if (limit == dialog->textLimits.end()) return;
                const qsizetype extra = edit->toPlainText().size() - limit->second;
                if (extra <= 0) return;
                // What was just typed or pasted lies before the cursor: take back only that,
                // so the cursor and the rest of the text stay where they are.
                QTextCursor cursor = edit->textCursor();
                const int end = cursor.position();
                // For example, with a limit of 10, a paste leaving 13 characters and the cursor at
                // 8, extra is 3 and characters 5 to 8 go. The start is clamped at 0 when extra
                // exceeds the cursor position.
                cursor.setPosition(int(std::max<qsizetype>(end - extra, 0)));
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                edit->setTextCursor(cursor);
            });
            return edit;
        }
        case ControlKind::PushButton:
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(text, parent);
            // Only a DefaultButton answers Enter; plain buttons get neither flag, so gaining focus
            // does not make them the Enter button.
            button->setDefault(control.kind == ControlKind::DefaultButton);
            button->setAutoDefault(control.kind == ControlKind::DefaultButton);
            QObject::connect(button, &QPushButton::clicked, button, command);
            return button;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, parent);
            QObject::connect(box, &QCheckBox::clicked, box, command);
            return box;
        }
        case ControlKind::RadioButton: {
            auto* radio = new QRadioButton(text, parent);
            // Clicking one radio leaves the others as they are; checks change through
            // setItemChecked.
            radio->setAutoExclusive(false);
            QObject::connect(radio, &QRadioButton::clicked, radio, command);
            return radio;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            // activated fires only on a user's choice, not on setCurrentIndex from
            // comboSetSelection.
            QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, command);
            return combo;
        }
        case ControlKind::ListBox: {
            auto* list = new QListWidget(parent);
            // Each click toggles one item without needing modifier keys.
            list->setSelectionMode(QAbstractItemView::MultiSelection);
            return list;
        }
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::Frame: {
            auto* frame = new QWidget(parent);
            // Clicks pass through the frame to whatever lies beneath it.
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            return frame;
        }
    }
    return nullptr;
}

// Gives nullptr for an unknown id; the callers below treat that as "no such item".
QWidget* item(const Dialog* dialog, int id) {
    auto found = dialog->items.find(id);
    return found == dialog->items.end() ? nullptr : found->second;
}

}  // namespace

// Templates without ownFont are refused with -1 before anything is shown.
int runDialog(Window* owner, const DialogTemplate& dialogTemplate, DialogProc procedure, void* userData) {
    if (!dialogTemplate.ownFont) return -1;
    // The Dialog and its widget live on this stack, so the Dialog pointer handed to the procedure
    // is valid only until runDialog returns.
    Dialog dialog;
    dialog.dialogTemplate = &dialogTemplate;
    dialog.procedure = procedure;
    dialog.userData = userData;
    DialogWidget widget(&dialog, owner ? owner->frame : nullptr);
    dialog.widget = &widget;
    dialog.surface.widget = &widget;
    // The surface's background matches the window colour, so undrawn parts blend in.
    dialog.surface.background = widget.palette().color(QPalette::Window);
    widget.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    QFont font = baseWindowFont();
    font.setPointSize(dialogTemplate.pointSize);
    widget.setFont(font);
    QFontMetrics metrics(font);
    int unitX = metrics.averageCharWidth();
    int unitY = metrics.height();
    // Horizontal dialog units are a quarter of the average character width and vertical ones an
    // eighth of the line height. With 6 and 16 pixels, a template 200 by 100 units becomes 300 by
    // 200 pixels.
    auto px = [unitX](int du) { return du * unitX / 4; };
    auto py = [unitY](int du) { return du * unitY / 8; };
    widget.setFixedSize(px(dialogTemplate.width), py(dialogTemplate.height));
    // Group boxes first so that the controls inside them stay clickable.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < dialogTemplate.controlCount; ++i) {
            const DialogControl& control = dialogTemplate.controls[i];
            // The test skips group boxes in pass 1 and everything else in pass 0, so each control
            // is made exactly once.
            if ((control.kind == ControlKind::GroupBox) != (pass == 0)) continue;
            QWidget* w = makeControl(&dialog, control, &widget);
            w->setGeometry(px(control.x), py(control.y), px(control.width), py(control.height));
            if (control.id >= 0) dialog.items[control.id] = w;
        }
    }
    if (owner) {
        QRect frame = owner->frame->frameGeometry();
        // The dialog is centred on the owner's frame, and its top is clamped at 0. A frame at top
        // 10 and 300 high under a 400-high dialog gives 10 - 50 = -40, so the top becomes 0.
        widget.move(frame.left() + (frame.width() - widget.width()) / 2,
                    std::max(0, frame.top() + (frame.height() - widget.height()) / 2));
    }
    // Init comes before the window is shown, so the procedure can fill items. If it calls
    // endDialog here, no window appears.
    procedure(&dialog, DialogMessage::Init, 0, 0);
    if (!dialog.ended) {
        if (modalScriptActive()) {
            // The request carries the Dialog so the script can act on it; a result set through
            // endDialog meanwhile is kept.
            ModalRequest request{ModalKind::Dialog, dialogTemplate.name, dialogTemplate.caption, 0, false, "", &dialog};
            ModalAnswer answer = askModalScript(request);
            if (!dialog.ended) dialog.result = answer.result;
        } else {
            setModalDepth(1);
            // exec runs its own event loop until endDialog calls done.
            widget.exec();
            setModalDepth(-1);
        }
    }
    // Timers still running are stopped before the stack widget is destroyed.
    for (const auto& [id, qtId] : dialog.timers) widget.killTimer(qtId);
    return dialog.result;
}

void endDialog(Dialog* dialog, int result) {
    dialog->result = result;
    dialog->ended = true;
    // done is called only while the window is shown. During Init or a scripted run, the ended flag
    // alone stops runDialog from running exec.
    if (dialog->widget->isVisible()) dialog->widget->done(result);
}

bool dialogEnded(const Dialog* dialog) { return dialog->ended; }

void* dialogUserData(const Dialog* dialog) { return dialog->userData; }
const char* dialogTemplateName(const Dialog* dialog) { return dialog->dialogTemplate->name; }

// The procedure sees the same Command a click would send; the widget itself is untouched.
void pressDialogButton(Dialog* dialog, int id) {
    dialog->procedure(dialog, DialogMessage::Command, static_cast<uintptr_t>(id), 0);
}

void setItemText(Dialog* dialog, int id, const std::string& text) {
    QWidget* w = item(dialog, id);
    if (!w) return;
    QString s = displayText(text);
    w->setProperty(kSourceBytes, QByteArray::fromStdString(text));
    // Combo and list boxes keep their text, though the property is still set.
    if (auto* label = qobject_cast<QLabel*>(w)) label->setText(s);
    else if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(s);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) edit->setPlainText(s);
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(s);
    else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(s);
}

std::string itemText(const Dialog* dialog, int id) {
    QWidget* w = item(dialog, id);
    if (!w) return {};
    const QByteArray source = w->property(kSourceBytes).toByteArray();
    // Widget kinds not handled here give an empty string. A combo box gives its current text as
    // UTF-8, without stored bytes.
    if (auto* label = qobject_cast<QLabel*>(w)) return storedText(label->text(), source);
    if (auto* line = qobject_cast<QLineEdit*>(w)) return storedText(line->text(), source);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) return storedText(edit->toPlainText(), source);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return storedText(button->text(), source);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    return {};
}

CharactersBeyond itemCharactersBeyond(const Dialog* dialog, int id, int highestCode) {
    QWidget* w = item(dialog, id);
    if (!w) return {"", {-1, 0}};
    const QByteArray source = w->property(kSourceBytes).toByteArray();
    // Only edit fields are examined; every other case gives {"", {-1, 0}}.
    if (auto* line = qobject_cast<QLineEdit*>(w)) return beyondCharacters(line->text(), source, highestCode);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) return beyondCharacters(edit->toPlainText(), source, highestCode);
    return {"", {-1, 0}};
}

void limitItemText(Dialog* dialog, int id, int maxChars) {
    QWidget* w = item(dialog, id);
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setMaxLength(maxChars);
    // The limit is recorded for any id. A multi-line edit applies it at its next change, so text
    // already longer stays until then.
    dialog->textLimits[id] = maxChars;
}

void selectItemText(Dialog* dialog, int id, int start, int length) {
    QWidget* w = item(dialog, id);
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setSelection(start, length);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(start);
        // The anchor is at start and the cursor at start + length, so the cursor ends after the
        // selection.
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    }
}

TextSelection itemSelection(const Dialog* dialog, int id) {
    QWidget* w = item(dialog, id);
    // A line edit with nothing selected reports -1 as its start. A plain edit reports its cursor
    // position with length 0; a missing item gives {-1, 0}.
    if (auto* line = qobject_cast<QLineEdit*>(w)) return {line->selectionStart(), int(line->selectedText().size())};
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        const QTextCursor cursor = edit->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
    return {-1, 0};
}

void setItemFocus(Dialog* dialog, int id) {
    if (QWidget* w = item(dialog, id)) w->setFocus();
}

void enableItem(Dialog* dialog, int id, bool enabled) {
    if (QWidget* w = item(dialog, id)) w->setEnabled(enabled);
}

void showItem(Dialog* dialog, int id, bool shown) {
    if (QWidget* w = item(dialog, id)) w->setVisible(shown);
}

void setItemChecked(Dialog* dialog, int id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(item(dialog, id))) button->setChecked(checked);
}

bool itemChecked(const Dialog* dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(item(dialog, id));
    return button && button->isChecked();
}

void comboClear(Dialog* dialog, int id) {
    if (auto* combo = qobject_cast<QComboBox*>(item(dialog, id))) combo->clear();
}

void comboAddString(Dialog* dialog, int id, const std::string& text) {
    if (auto* combo = qobject_cast<QComboBox*>(item(dialog, id))) combo->addItem(QString::fromUtf8(text.c_str()));
}

void comboSetSelection(Dialog* dialog, int id, int index) {
    if (auto* combo = qobject_cast<QComboBox*>(item(dialog, id))) combo->setCurrentIndex(index);
}

int comboSelection(const Dialog* dialog, int id) {
    auto* combo = qobject_cast<QComboBox*>(item(dialog, id));
    // -1 also comes from Qt for an empty combo box.
    return combo ? combo->currentIndex() : -1;
}

void listAddString(Dialog* dialog, int id, const std::string& text) {
    if (auto* list = qobject_cast<QListWidget*>(item(dialog, id))) list->addItem(QString::fromUtf8(text.c_str()));
}

void listSetSelected(Dialog* dialog, int id, int index, bool selected) {
    auto* list = qobject_cast<QListWidget*>(item(dialog, id));
    // An index out of range finds no item and is ignored.
    if (list && list->item(index)) list->item(index)->setSelected(selected);
}

bool listSelected(const Dialog* dialog, int id, int index) {
    auto* list = qobject_cast<QListWidget*>(item(dialog, id));
    return list && list->item(index) && list->item(index)->isSelected();
}

Rect itemRect(const Dialog* dialog, int id) {
    QWidget* w = item(dialog, id);
    // A missing item gives an all-zero rectangle.
    if (!w) return {0, 0, 0, 0};
    QRect r = w->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect dialogRect(const Dialog* dialog) {
    // Unlike itemRect, this uses the outer frame, title bar included, in screen coordinates.
    QRect r = dialog->widget->frameGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void moveDialog(Dialog* dialog, int left, int top) { dialog->widget->move(left, top); }

void invalidateDialog(Dialog* dialog) {
    dialog->surface.needsPaint = true;
    // update schedules a repaint, so several calls before it lead to one Paint message.
    dialog->widget->update();
}

bool setDialogTimer(Dialog* dialog, int id, int periodMs) {
    // Setting an id again replaces its old timer. If startTimer then fails and returns 0, the id
    // is left with no timer.
    killDialogTimer(dialog, id);
    int qtId = dialog->widget->startTimer(periodMs, Qt::PreciseTimer);
    if (qtId == 0) return false;
    dialog->timers[id] = qtId;
    return true;
}

void killDialogTimer(Dialog* dialog, int id) {
    auto found = dialog->timers.find(id);
    if (found == dialog->timers.end()) return;
    dialog->widget->killTimer(found->second);
    dialog->timers.erase(found);
}

Canvas* dialogCanvas(Dialog* dialog) {
    // Allocated here for the caller. Its painter and font come from the dialog's surface and
    // widget, so what it draws appears on the next repaint.
    auto* canvas = new Canvas;
    canvas->surface = &dialog->surface;
    canvas->painter = dialog->surface.open();
    canvas->font = dialog->widget->font();
    canvas->painter->setFont(canvas->font);
    return canvas;
}
