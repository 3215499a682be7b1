/*
 * Runs the one-row name edit box. openNameBox loads the "EDITTEXTBOX" template at the request's
 * zoom level and runs it with a NameBoxData on its own stack, then returns whatever name the
 * dialog procedure stored there. On Init the procedure limits, fills and focuses the edit control
 * and moves the box to the clicked row's top-left corner in screen coordinates. On OK it keeps the
 * box open while the text holds characters above Latin-1.
 */
#include "dialogs/name_box.h"

#include <string>

#include "dialogs/typed_text.h"
#include "drawing/drawing_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/dialog_templates.h"

namespace {

struct NameBoxData {
    const NameBoxRequest* request;
    // Stays empty unless OK is accepted, so Cancel, or a box closed any other way, returns
    // nothing.
    std::optional<StoredName> typed;
};

}  // namespace

intptr_t EDITTEXTDLGPROC(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t) {
    auto* data = static_cast<NameBoxData*>(dialogUserData(dialog));
    switch (message) {
        case DialogMessage::Init: {
            const NameBoxRequest& request = *data->request;
            limitItemText(dialog, kEditTextField, kNameLength);
            setItemText(dialog, kEditTextField, nameForEditing(request.name));
            setItemFocus(dialog, kEditTextField);
            if (request.owner) {
                // The row is in the owner's client pixels, so it is converted to screen
                // coordinates before the box is moved.
                Point at = clientToScreen(request.owner, {request.row.left, request.row.top});
                moveDialog(dialog, at.x, at.y);
            }
            return 0;
        }
        case DialogMessage::Command:
            // Command 1 is taken as OK and 2 as Cancel; any other command is consumed and changes
            // nothing.
            if (wParam == 1) {
                // Returning 1 without ending the dialog keeps the box open, with the unstorable
                // characters selected by typedTextFits.
                if (!typedTextFits(dialog, kEditTextField, kLatin1Highest, data->request->owner)) return 1;
                data->typed = paddedName(itemText(dialog, kEditTextField));
                endDialog(dialog, 1);
            } else if (wParam == 2) {
                endDialog(dialog, 2);
            }
            return 1;
        default: return 0;
    }
}

std::optional<StoredName> openNameBox(const NameBoxRequest& request) {
    DialogTemplate patched{};
    if (!loadDialogTemplate("EDITTEXTBOX", request.zoomLevel, patched)) return std::nullopt;
    NameBoxData data{&request, std::nullopt};
    runDialog(request.owner, patched, EDITTEXTDLGPROC, &data);
    return data.typed;
}
