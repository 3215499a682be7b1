#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QLabel>
#include <QToolTip>
#include <QWindow>

#include "platform/ui/modal_script.h"
#include "platform/ui/qt/qt_internal.h"

namespace {

// Keeps the rest of the program from reacting while the box is open, accepts the box when it
// is clicked outside after a left-button release inside it, and cancels it on Escape.
class ValueBoxGuard : public QObject {
public:
    ValueBoxGuard(QLineEdit* box, QEventLoop* loop) : box_(box), loop_(loop) {}
    bool cancelled() const { return cancelled_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // The window system delivers to the box's own window before the widget gets the event.
        const bool inBox = target == box_ || target == static_cast<QObject*>(box_->windowHandle()) ||
                           (target->isWidgetType() && box_->isAncestorOf(static_cast<QWidget*>(target)));
        switch (event->type()) {
            case QEvent::MouseButtonRelease: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && box_->geometry().contains(mouse->globalPosition().toPoint()))
                    releasedInside_ = true;
                return false;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (inBox) return false;
                if (releasedInside_) loop_->quit();
                return true;
            case QEvent::KeyPress:
                if (inBox && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    cancelled_ = true;
                    loop_->quit();
                    return true;
                }
                return !inBox;
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::Close:
                return !inBox;
            default: return false;
        }
    }

private:
    QLineEdit* box_;
    QEventLoop* loop_;
    bool releasedInside_ = false;
    bool cancelled_ = false;
};

}  // namespace

std::string runValueBox(Window* owner, const Rect& clientRect, int maxChars, const std::string& text,
                        const Font* font, const std::string& takes) {
    if (modalScriptActive()) {
        ModalRequest request{ModalKind::Dialog, "DOUBLECLICKBOX", takes, 0, false, "", nullptr};
        return askModalScript(request).text.substr(0, static_cast<size_t>(std::max(maxChars, 0)));
    }
    QWidget* parent = owner ? owner->frame : nullptr;
    QLineEdit box(parent);
    box.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    box.setFont(font ? font->font : baseWindowFont());
    box.setMaxLength(std::max(maxChars, 1));
    box.setText(displayText(text));
    box.setPlaceholderText(QString::fromStdString(takes));
    box.selectAll();
    QPoint topLeft(clientRect.left, clientRect.top);
    if (owner) topLeft = owner->client->mapToGlobal(topLeft);
    box.setGeometry(topLeft.x(), topLeft.y(), std::max(clientRect.right - clientRect.left, 1),
                    std::max(clientRect.bottom - clientRect.top, 1));

    QEventLoop loop;
    QObject::connect(&box, &QLineEdit::returnPressed, &loop, &QEventLoop::quit);
    ValueBoxGuard guard(&box, &loop);
    qApp->installEventFilter(&guard);
    box.show();
    box.activateWindow();
    box.setFocus();
    // The box is as narrow as its field: a tip under it says in full what it takes, and stays
    // while the box is open (a tool tip would go at the release of the double click).
    QLabel tip(QString::fromStdString(takes), parent, Qt::ToolTip);
    tip.setObjectName("valueBoxTakes");
    tip.setPalette(QToolTip::palette());
    tip.setAutoFillBackground(true);
    tip.setMargin(2);
    tip.adjustSize();
    tip.move(topLeft.x(), topLeft.y() + box.height());
    if (!takes.empty()) tip.show();
    setModalDepth(1);
    loop.exec();
    setModalDepth(-1);
    qApp->removeEventFilter(&guard);
    // A cancelled box hands back what it started with: the field keeps its value.
    if (guard.cancelled()) return text;
    return storedText(box.text().left(maxChars), QByteArray::fromStdString(text));
}
