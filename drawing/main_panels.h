#pragma once
// editors: the drawing base every panel and dialog shares: screen fields, layout units, fonts
// and the home view's layout. Each panel lives in a folder of its own below this one.
#include <cstdint>

#include "state/sequencer_state.h"
#include "drawing/main_layout.h"
#include "drawing/screen_fonts.h"
#include "song/timebase.h"

struct Canvas;

// The main window's panels: the field tree, the fonts of the zoom level and what the
// live displays showed last.
struct MainPanels {
    SequencerState* state = nullptr;
    TimebaseSettings* timebase = nullptr;
    LayoutUnits units{};
    ScreenFonts fonts;
    MainTree tree{};
    char positionHeader[15] = "\tBar\t 4\t16\tTck";
    bool showClock = false;
    // Last drawn live values, so a timer tick redraws only what changed.
    uint32_t shownPosition = 0xFFFFFFFF;
    uint32_t shownLeft = 0xFFFFFFFF;
    uint32_t shownRight = 0xFFFFFFFF;
    int shownTempo = -1;
    // Beats per minute averaged from an external clock; shown while synchronisation is
    // external, 0 before the first average.
    int externalTempo = 0;
};

// The panels the draw hooks read.
void setMainPanels(MainPanels* panels);
MainPanels* mainPanels();

// Units, fonts and tree for a zoom level; each panel then sets its fields' draw hooks.
void layoutMainPanels(MainPanels& panels, const LayoutUnits& units);
void setDrawHook(MainTree& tree, int number, DrawHook hook);

// The home view's fields, each with its draw hook, as the paint message draws them.
void drawMainTree(Canvas* canvas, MainPanels& panels);
// A header line in the small font, its columns at the tab stops.
void drawTabbedHeader(Canvas* canvas, MainPanels& panels, int x, int y, const char* text, const int* stops, int count);
