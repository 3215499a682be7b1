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

// Units, fonts and tree for a zoom level.
void layoutMainPanels(MainPanels& panels, const LayoutUnits& units);
// Writes the denominator and groove number (blank with simple bar display) into the header.
void updatePositionHeader(MainPanels& panels, Signature signature);

// The whole home view, as the paint message draws it.
void paintMainPanels(Canvas* canvas, MainPanels& panels);
void drawTempoValue(Canvas* canvas, MainPanels& panels);
void drawSignatureValues(Canvas* canvas, MainPanels& panels);
void drawGrooveValue(Canvas* canvas, MainPanels& panels);
void drawPositions(Canvas* canvas, MainPanels& panels);
// Redraws positions, clock and tempo that changed since they were last drawn; true when
// anything was drawn.
bool refreshLiveDisplays(Canvas* canvas, MainPanels& panels);

// The tempo the tempo field shows, in hundredths of a beat per minute.
int shownTempo(const MainPanels& panels);
