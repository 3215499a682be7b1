/*
 * Shows the about box with the song's free event count, centred on the owner window, and polls a
 * 10 ms dialog timer so the box can press its own OK button once kAboutSelfCloseMs has passed. The
 * shell flag aboutSelfClosing decides whether that happens, and showAboutBox clears it after every
 * box.
 */
#include "app/about_box.h"

#include <string>

#include "app/shell_state.h"
#include "app/startup.h"
#include "drawing/drawing_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/dialog_templates.h"
#include "song/system_texts.h"

namespace {

// Lives on showAboutBox's stack for the whole of runDialog; the dialog procedure reads it through
// the dialog's user data.
struct AboutData {
    Window* owner;
    uint32_t openedMs;
};

intptr_t aboutProc(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t) {
    auto* data = static_cast<AboutData*>(dialogUserData(dialog));
    switch (message) {
        case DialogMessage::Init:
            setItemText(dialog, kAboutFreeEvents, std::to_string(freeEvents(*programValues().state)));
            centreDialog(dialog, windowRect(data->owner));
            // Each failure to get a timer asks Retry or Cancel; any answer but Retry closes the
            // box with result 2.
            while (!setDialogTimer(dialog, kAboutTimerId, 10)) {
                if (messageBox(data->owner, kTooManyTimersMessage, kProgramTitle, kMbRetryCancel | kMbIconExclamation) != kIdRetry) {
                    endDialog(dialog, 2);
                    shell().aboutSelfClosing = false;
                    return 1;
                }
            }
            return 1;
        case DialogMessage::Timer:
            // Only ticks while the flag is set do anything; button 1 then goes through the Command
            // case below.
            if (shell().aboutSelfClosing && systemMs() - data->openedMs >= kAboutSelfCloseMs) {
                pressDialogButton(dialog, 1);
            }
            return 1;
        case DialogMessage::Command:
            // Both OK and Cancel close the box the same way, with result 1, after the timer is
            // stopped.
            if (wParam == 1 || wParam == 2) {
                killDialogTimer(dialog, kAboutTimerId);
                endDialog(dialog, 1);
            }
            return 1;
        default: return 0;
    }
}

}  // namespace

void showAboutBox(Window* window) {
    DialogTemplate patched{};
    // The template is loaded for the current zoom level; if it cannot be loaded, no box appears.
    if (!loadDialogTemplate("ABOUTBOX", programValues().zoomLevel, patched)) return;
    AboutData data{window, systemMs()};
    runDialog(window, patched, aboutProc, &data);
    // Cleared here so that every later box stays open until closed.
    shell().aboutSelfClosing = false;
}
