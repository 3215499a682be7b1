#pragma once
#include "drawing/layout_units.h"

struct Canvas;
struct Font;
struct Window;

enum ScreenFont { kSmallFont = 0, kNormalFont = 1, kFixedFont = 2, kNarrowFont = 3 };

constexpr const char* kFontSelectionError = "ERROR in font selection!";

// The four screen fonts of one zoom level.
struct ScreenFonts {
    Font* font[4] = {};
    int fixedTextOffset = 0;  // V minus the fixed font's character height while it is selected
    int selected = kNormalFont;
};

void createScreenFonts(ScreenFonts& fonts, const LayoutUnits& units);
void destroyScreenFonts(ScreenFonts& fonts);
// Selects font 0 to 3 and returns the previous number; any other number shows the error
// and selects nothing.
int selectScreenFont(Canvas* canvas, ScreenFonts& fonts, const LayoutUnits& units, int number);
