#pragma once
// editors/track_list: the track list panel: drawing, columns, clicks, keys, the quantize pop-up
// and the undo button's command.
#include <cstdint>

#include "state/sequencer_state.h"
#include "drawing/main_panels.h"
#include "editors/track_list/track_list_columns.h"

struct Canvas;

// What the track list showed last, and the activity bar of every track.
struct TrackListView {
    int shownPattern = -1;  // -1 forces the next draw
    int shownCurrentTrack = -1;
    int16_t barLength[kTracksPerPattern] = {};
};

// The column header's draw hook.
void setTrackListDrawHooks(MainPanels& panels);

TrackListView& trackListView();
// Back to the state at program start.
void resetTrackListView();

// The denominator of the signature in force at the loop reference position: bar 1, or in
// song mode (unless the parallel pattern plays) the start of the current entry.
int loopDenominator(SequencerState& state);
// Whether a track holding data lies outside the visible rows.
bool dataOutOfView(SequencerState& state, int pattern, int firstVisibleTrack);

// Pattern number and name, and the 16 rows of the current pattern; returns at once when
// that pattern is already shown (resetting shownPattern forces it).
void drawTrackList(Canvas* canvas, MainPanels& panels, int firstVisibleTrack);
// One cell, highlighted on the current track's row.
void drawTrackCell(Canvas* canvas, MainPanels& panels, int firstVisibleTrack, int column, int track);
// Moves the inverted row from the shown current track to the state's current track.
void moveCurrentRow(Canvas* canvas, MainPanels& panels, int firstVisibleTrack);
// The activity bars of the visible tracks, one refresh step.
void refreshTrackMeters(Canvas* canvas, MainPanels& panels, int firstVisibleTrack);
// The rectangle of a visible row across the track list.
Rect trackRowRect(MainPanels& panels, int row);
