#pragma once
#include "drawing/main_panels.h"
#include "platform/ui/geometry.h"

struct Canvas;

// The arrangement list of the home view: nine rows (the entry before the current one, the
// current one highlighted, seven after it), the current entry's length, upbeat and
// transpose, and its track mute column.

constexpr int kArrangementRows = 9;
constexpr int kNoEntry = -1;

// The entry shown in row 0 to 8 of the list, kNoEntry when the row is empty.
int arrangementRowEntry(SequencerState& state, int row);
// The row of the list columns under y, or -1.
int arrangementRowAt(MainPanels& panels, int y);
// Where the current entry's upbeat is measured from: the upbeat ends at the entry's start.
uint32_t upbeatReference(SequencerState& state);

// The column header's draw hook.
void setArrangementDrawHooks(MainPanels& panels);
void drawArrangementList(Canvas* canvas, MainPanels& panels, int firstVisibleTrack);
// Redraws the list when the entry at the song position changed since it was last drawn;
// true when it drew.
bool refreshArrangementList(Canvas* canvas, MainPanels& panels, int firstVisibleTrack);
