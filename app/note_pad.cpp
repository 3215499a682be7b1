/*
 * Runs the note pad dialog over the song's fixed-size note pad buffer. Init shows the buffer's
 * text up to its first zero or its full length, OK stores the edited text back, and Cancel leaves
 * the buffer as it was.
 */
#include "app/note_pad.h"

#include <cstring>

#include "app/shell_state.h"
#include "dialogs/typed_text.h"
#include "drawing/drawing_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/dialog_templates.h"

intptr_t NOTEPADDLGPROC(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t) {
    char* notePad = programValues().values.notePad;
    switch (message) {
        case DialogMessage::Init:
            limitItemText(dialog, kNotePadEdit, kNotePadBytes);
            setItemFocus(dialog, kNotePadEdit);
            setItemText(dialog, kNotePadEdit, std::string(notePad, strnlen(notePad, kNotePadBytes)));
            centreDialog(dialog, windowRect(shell().window));
            return 0;
        case DialogMessage::Command:
            if (wParam == 1) {
                // If the check rejects the text, the dialog stays open and the buffer is
                // unchanged.
                if (!typedTextFits(dialog, kNotePadEdit, kLatin1Highest, shell().window)) return 1;
                // The text fills the whole buffer; only a shorter one is ended by a zero.
                std::string text = itemText(dialog, kNotePadEdit);
                text.resize(std::min(text.size(), size_t(kNotePadBytes)));
                // Zeroed first so a shorter text leaves no bytes of the old one; a longer text is
                // cut to the buffer size.
                std::memset(notePad, 0, kNotePadBytes);
                std::memcpy(notePad, text.data(), text.size());
                endDialog(dialog, 1);
            } else if (wParam == 2) {
                endDialog(dialog, 2);
            }
            return 1;
        default: return 0;
    }
}

void showNotePad(Window* window) {
    DialogTemplate patched{};
    // Without a template for the zoom level, no dialog appears.
    if (!loadDialogTemplate("NOTE_PAD_BOX", programValues().zoomLevel, patched)) return;
    runDialog(window, patched, NOTEPADDLGPROC, nullptr);
}
