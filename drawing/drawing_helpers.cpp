/*
 * Drawing and placement helpers shared by dialogs and panels. Field text is drawn right-aligned
 * over a fill chosen by the field's background code, with system colours for the window
 * background; boxes and dialogs are centred; a dialog template is copied with its point size set
 * for the zoom level; and a screen field is laid over a dialog control and appended to a list so
 * value fields draw and hit-test like the panels.
 */
#include "drawing/drawing_helpers.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "resources/dialog_templates.h"

namespace {

// Unknown background codes fall back to white.
Color stockColor(int background) {
    switch (background) {
        case kWhiteBackground: return kWhite;
        case kLightGreyBackground: return kLightGrey;
        default: return kWhite;
    }
}

Color inverted(Color color) {
    return {static_cast<uint8_t>(255 - color.red), static_cast<uint8_t>(255 - color.green),
            static_cast<uint8_t>(255 - color.blue)};
}

}  // namespace

void drawTextInField(Canvas* canvas, const Rect& rect, std::string_view text, bool highlight,
                     int background, int rowHeight, int textOffset) {
    Color fill;
    Color textColor = kBlack;
    // The window background follows the system colours and ignores highlight.
    if (background == kWindowBackground) {
        fill = systemWindowColor();
        textColor = systemWindowTextColor();
    } else {
        fill = stockColor(background);
        if (highlight) {
            fill = background == kLightGreyBackground ? kDarkGrey : kBlack;
            // Highlight turns the black text white over a dark grey or black fill.
            textColor = inverted(textColor);
        }
    }
    // Inset one pixel on each side, leaving the field's edge undrawn.
    fillRect(canvas, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, fill);
    setTextColor(canvas, textColor);
    int y = rect.top + (height(rect) - rowHeight) / 2 + textOffset;
    drawText(canvas, rect.right - 2, y, text, TextAlign::Right);
    // Black is restored for whatever draws next.
    setTextColor(canvas, kBlack);
}

void drawNumberInField(Canvas* canvas, const Rect& rect, long value, bool highlight, int background,
                       int rowHeight, int textOffset) {
    char text[24];
    // A leading space, as numberText draws; 24 bytes hold any long.
    std::snprintf(text, sizeof text, " %ld", value);
    drawTextInField(canvas, rect, text, highlight, background, rowHeight, textOffset);
}

Rect centredBox(const Rect& rect, int width, int height) {
    // The same dx comes off both sides, so an odd leftover widens the box: a rectangle 11 wide
    // with a box of 4 gives dx 3 and a box 5 wide.
    int dx = (rect.right - rect.left - width) / 2;
    int dy = (rect.bottom - rect.top - height) / 2;
    return {rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
}

Point centredPosition(const Rect& mainWindow, int w, int h) {
    int x = (width(mainWindow) - w) / 2 + mainWindow.left;
    int y = (height(mainWindow) - h) / 2 + mainWindow.top;
    // Only y is kept at 0 or below the top of the screen; x may go negative.
    return {x, std::max(0, y)};
}

void centreDialog(Dialog* dialog, const Rect& mainWindow) {
    Rect own = dialogRect(dialog);
    Point place = centredPosition(mainWindow, width(own), height(own));
    moveDialog(dialog, place.x, place.y);
}

int dialogPointSize(int zoomLevel) {
    constexpr int kSizes[] = {10, 12, 15, 16, 19, 24};
    // Levels outside 0..5 take the nearest end of the table.
    return kSizes[std::clamp(zoomLevel, 0, 5)];
}

bool loadDialogTemplate(const char* name, int zoomLevel, DialogTemplate& patched) {
    const DialogTemplate* found = findDialogTemplate(name);
    if (!found || !found->ownFont) return false;
    // The found template is copied, so the stored one keeps its own point size.
    patched = *found;
    patched.pointSize = dialogPointSize(zoomLevel);
    return true;
}

void fieldOverControl(ScreenField*& list, ScreenField& record, int number, Dialog* dialog, int controlId) {
    Rect control = itemRect(dialog, controlId);
    initialiseField(record, number);
    // The field gets the control's left and top, and its right and bottom less one.
    setFieldRect(record, control.left, control.top, control.left + width(control) - 1,
                 control.top + height(control) - 1);
    record.background = kWindowBackground;
    appendField(list, record);
}
