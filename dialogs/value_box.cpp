/*
 * Opens the in-place value box over a field, two pixels taller, and then has the owner repaint the
 * field's rectangle.
 */
#include "dialogs/value_box.h"

#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

std::string openValueBox(const ValueBoxRequest& request) {
    Rect box = request.fieldRect;
    box.bottom += 2;
    // A null takes is passed on as an empty string.
    std::string text = runValueBox(request.owner, box, request.maxChars, request.text, request.font, request.takes ? request.takes : "");
    if (request.owner) invalidateRect(request.owner, request.fieldRect);
    return text;
}
