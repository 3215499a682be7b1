#pragma once
#include "drawing/main_panels.h"

struct Canvas;

// The lower panel's drawing: captions, pictures and button texts of its fields, and the
// live values (positions, clock, signature, groove, tempo).

// Sets the draw hooks of the lower panel's fields.
void setLowerPanelDrawHooks(MainPanels& panels);
// Every live value, as the paint message draws them.
void drawLowerPanelValues(Canvas* canvas, MainPanels& panels);
// Writes the denominator and groove number (blank with simple bar display) into the header.
void updatePositionHeader(MainPanels& panels, Signature signature);
void drawTempoValue(Canvas* canvas, MainPanels& panels);
void drawSignatureValues(Canvas* canvas, MainPanels& panels);
void drawGrooveValue(Canvas* canvas, MainPanels& panels);
void drawPositions(Canvas* canvas, MainPanels& panels);
// Redraws positions, clock and tempo that changed since they were last drawn; true when
// anything was drawn.
bool refreshLiveDisplays(Canvas* canvas, MainPanels& panels);

// The tempo the tempo field shows, in hundredths of a beat per minute.
int shownTempo(const MainPanels& panels);
