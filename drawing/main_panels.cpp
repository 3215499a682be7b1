/*
 * Keeps the one MainPanels the draw hooks read, behind a file-level pointer, lays the panels out
 * for a zoom level, and draws the field tree and tab-stopped header lines in the screen fonts.
 */
#include "drawing/main_panels.h"

#include "platform/ui/canvas.h"

namespace {

MainPanels* current = nullptr;

}  // namespace

// Null until set; mainPanels answers whatever was set last.
void setMainPanels(MainPanels* panels) { current = panels; }
MainPanels* mainPanels() { return current; }

void layoutMainPanels(MainPanels& panels, const LayoutUnits& units) {
    panels.units = units;
    createScreenFonts(panels.fonts, units);
    buildMainTree(panels.tree, units, panels.showClock);
    // The shown values go back to their initial markers, so the next refresh treats the live
    // displays as not yet drawn.
    panels.shownPosition = panels.shownLeft = panels.shownRight = 0xFFFFFFFF;
    panels.shownTempo = -1;
}

void setDrawHook(MainTree& tree, int number, DrawHook hook) { findField(tree.array(), number).drawHook = hook; }

void drawMainTree(Canvas* canvas, MainPanels& panels) {
    selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
    drawFieldTree(canvas, panels.tree.root());
}

void drawTabbedHeader(Canvas* canvas, MainPanels& panels, int x, int y, const char* text, const int* stops, int count) {
    // The previous font is restored afterwards, so the caller's selection stays.
    int previous = selectScreenFont(canvas, panels.fonts, panels.units, kSmallFont);
    setTextColor(canvas, kBlack);
    drawTabbedText(canvas, x, y, text, stops, count);
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
}
