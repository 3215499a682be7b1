#pragma once
#include <functional>
#include <string>

struct Dialog;

// Test hook: while a script is set, message boxes, file dialogs and dialogs are answered by
// it instead of being shown to a person.
enum class ModalKind { MessageBox, FileDialog, Dialog, PopupMenu };

struct ModalRequest {
    ModalKind kind;
    std::string text;      // message text, or the template name of a dialog
    std::string caption;
    unsigned flags;        // message box flags
    bool save;             // file dialog
    std::string initialFolder;
    Dialog* dialog;        // the dialog after its Init; the script may set items or press buttons
};

struct ModalAnswer {
    int result;            // message box answer, dialog result (when the script did not end it)
    std::string fileName;  // file dialog: the chosen name; empty = cancel
    std::string text;      // value box: the typed text
};

using ModalScript = std::function<ModalAnswer(const ModalRequest&)>;
void setModalScript(ModalScript script);  // an empty function shows real boxes again
bool modalScriptActive();
ModalAnswer askModalScript(const ModalRequest& request);
