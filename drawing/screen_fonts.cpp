/*
 * Builds, frees and selects the four fonts of one zoom level from its layout units; creating again
 * first frees the old set.
 */
#include "drawing/screen_fonts.h"

#include "platform/ui/message_box.h"

void createScreenFonts(ScreenFonts& fonts, const LayoutUnits& units) {
    destroyScreenFonts(fonts);
    int V = units.V, W = units.W;
    // With V 16 and W 8 this asks for 12 and 5; the narrow font below follows baseHeight rather
    // than V.
    fonts.font[kSmallFont] = createFont({3 * V / 4, W - W / 4 - 1, 400, false});
    fonts.font[kNormalFont] = createFont({V, W, V == 20 ? 400 : 700, false});
    fonts.font[kFixedFont] = createFont({V, W + 1, 700, true});
    fonts.font[kNarrowFont] = createFont({3 * units.baseHeight / 4, 5, 400, false});
}

void destroyScreenFonts(ScreenFonts& fonts) {
    for (Font*& font : fonts.font) {
        if (font) destroyFont(font);
        font = nullptr;
    }
}

int selectScreenFont(Canvas* canvas, ScreenFonts& fonts, const LayoutUnits& units, int number) {
    if (number < 0 || number > 3) {
        messageBox(nullptr, kFontSelectionError, "Tavelo", kMbOk | kMbIconExclamation);
        // Returning the current selection lets a caller that restores by the result change
        // nothing.
        return fonts.selected;
    }
    int previous = fonts.selected;
    selectFont(canvas, fonts.font[number]);
    fonts.selected = number;
    fonts.fixedTextOffset = number == kFixedFont ? units.V - fontMetrics(fonts.font[number]).height : 0;
    return previous;
}
