/*
 * Shows message boxes and file dialogs or, when a modal script is set, hands the request to the
 * script and returns its answer instead. The script and a depth counter are file-wide state. Each
 * wait on a dialog or on the script raises the depth and lowers it afterwards, so modalOpen
 * reports whether one is under way, nested ones included. Message box flags split into an icon
 * nibble, a button-set nibble and a default-button bit, and the pressed Qt button is mapped back
 * to the program's answer ids.
 */
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>

#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/system.h"

namespace {

// Empty until setModalScript; while it is empty, real dialogs are shown.
ModalScript script;
// Counts the modal waits now under way, nested ones stacked.
int modalDepth = 0;

}  // namespace

void setModalDepth(int delta) { modalDepth += delta; }
bool modalOpen() { return modalDepth > 0; }

void setModalScript(ModalScript newScript) { script = std::move(newScript); }
bool modalScriptActive() { return static_cast<bool>(script); }

ModalAnswer askModalScript(const ModalRequest& request) {
    // The depth is raised around the call, so code run from inside the script sees a modal as
    // open.
    setModalDepth(1);
    ModalAnswer answer = script(request);
    setModalDepth(-1);
    return answer;
}

int messageBox(Window* owner, const std::string& text, const std::string& caption, unsigned flags) {
    if (script) {
        ModalRequest request{ModalKind::MessageBox, text, caption, flags, false, "", nullptr};
        return askModalScript(request).result;
    }
    QMessageBox box(owner ? owner->frame : nullptr);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromUtf8(text.c_str()));
    // The high nibble picks the icon; any other value shows none.
    switch (flags & 0xF0) {
        case kMbIconError: box.setIcon(QMessageBox::Critical); break;
        case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
        case kMbIconExclamation: box.setIcon(QMessageBox::Warning); break;
        case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Choice { QMessageBox::StandardButton button; int answer; };
    std::vector<Choice> choices;
    // The low nibble picks the buttons in order; an unknown value gets a lone OK.
    switch (flags & 0xF) {
        case kMbOkCancel: choices = {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}}; break;
        case kMbYesNoCancel:
            choices = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
            break;
        case kMbYesNo: choices = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}}; break;
        case kMbRetryCancel: choices = {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}}; break;
        default: choices = {{QMessageBox::Ok, kIdOk}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& choice : choices) buttons |= choice.button;
    box.setStandardButtons(buttons);
    // kMbDefaultButton2 picks the second button only when there is one; otherwise the first stays
    // the default.
    size_t defaultIndex = (flags & kMbDefaultButton2) && choices.size() > 1 ? 1 : 0;
    box.setDefaultButton(choices[defaultIndex].button);
    setModalDepth(1);
    int pressed = box.exec();
    setModalDepth(-1);
    for (const Choice& choice : choices) {
        if (choice.button == pressed) return choice.answer;
    }
    // A result that matches no choice counts as Cancel when there are several buttons and as OK
    // when there is only one.
    return choices.size() > 1 ? kIdCancel : kIdOk;
}

bool chooseFile(Window* owner, const FileDialogRequest& request, std::string& chosen) {
    if (script) {
        ModalRequest modal{ModalKind::FileDialog, "", request.caption, 0, request.save, request.initialFolder, nullptr};
        ModalAnswer answer = askModalScript(modal);
        // An empty file name from the script means the dialog was cancelled.
        if (answer.fileName.empty()) return false;
        chosen = answer.fileName;
        return true;
    }
    QStringList filters;
    for (const FileFilter& filter : request.filters) {
        QString description = QString::fromStdString(filter.description);
        int paren = description.indexOf('(');
        // A parenthesised pattern list already in the description is dropped, so only the one
        // built here remains: "Songs (*.sng)" with pattern "*.sng" becomes "Songs (*.sng *.SNG)",
        // and "*.*" becomes "*". A "(" at the very start is kept.
        if (paren > 0) description = description.left(paren).trimmed();
        QString pattern = QString::fromStdString(filter.pattern);
        QString patterns = pattern == "*.*" ? "*" : pattern + " " + pattern.toUpper();
        filters << description + " (" + patterns + ")";
    }
    QFileDialog dialog(owner ? owner->frame : nullptr, QString::fromStdString(request.caption));
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder));
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.proposedName.empty()) dialog.selectFile(QString::fromStdString(request.proposedName));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    setModalDepth(1);
    // A dialog accepted with nothing selected counts as cancelled.
    bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    setModalDepth(-1);
    if (!accepted) return false;
    // Only the first selected file is returned.
    chosen = dialog.selectedFiles().first().toStdString();
    return true;
}
