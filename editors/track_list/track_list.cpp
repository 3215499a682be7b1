/*
 * Draws the track list panel: column header, pattern number and name, the visible rows of the
 * current pattern, the current row inverted and each track's activity bar. A file-level
 * TrackListView remembers what was drawn: drawTrackList returns at once unless the current pattern
 * differs from shownPattern, so callers set shownPattern to -1 to force a full redraw.
 * moveCurrentRow inverts only the old and new current rows, relying on shownCurrentTrack from the
 * last full draw. refreshTrackMeters grows or shrinks each bar from the lengths in barLength,
 * which a full draw zeroes because it repaints the rows white, and does nothing before the first
 * full draw.
 */
#include "editors/track_list/track_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/canvas.h"
#include "song/song_structure.h"
#include "song/timebase.h"

namespace {

TrackListView view;

void drawCellText(Canvas* canvas, MainPanels& panels, const Rect& cell, int column, const std::string& text) {
    const int V = panels.units.V;
    // Centred vertically: a cell 20 high with V 16 puts the text 2 below the top.
    int y = cell.top + (height(cell) - V) / 2;
    // Names are centred; every other column is right-aligned 2 pixels inside the cell.
    if (column == kNameColumn) drawText(canvas, (cell.left + cell.right) / 2, y, text, TextAlign::Center);
    else drawText(canvas, cell.right - 2, y, text, TextAlign::Right);
}

void drawPatternFields(Canvas* canvas, MainPanels& panels, int pattern) {
    SequencerState& state = *panels.state;
    ScreenField& number = findField(panels.tree.array(), kPatternNumberField);
    // Filled one pixel inside the field so its border stays.
    fillRect(canvas, {number.left + 1, number.top + 1, number.right - 1, number.bottom - 1}, kLightGrey);
    char text[8];
    // Shown counting from 1: pattern 0 is drawn as " 1".
    std::snprintf(text, sizeof text, " %ld", long(pattern + 1));
    setTextColor(canvas, kBlack);
    drawText(canvas, number.right - 2, number.top + 1, text, TextAlign::Right);
    ScreenField& name = findField(panels.tree.array(), kPatternNameField);
    Rect nameRect{name.left + 1, name.top + 1, name.right - 1, name.bottom - 2};
    fillRect(canvas, nameRect, kLightGrey);
    const char* stored = state.patternTable[pattern].name;
    // The stored name can fill all kNameLength bytes with no terminator, so its length is bounded
    // by strnlen.
    drawCenteredText(canvas, nameRect, std::string_view(stored, strnlen(stored, kNameLength)));
}

void drawTrackListHeader(Canvas* canvas, const ScreenField& field) {
    MainPanels& panels = *mainPanels();
    const int H = panels.units.H, V = panels.units.V;
    // Tab stops in H units, nine of them for the nine tabs of the header text.
    const int stops[] = {H, 4 * H, 8 * H, 26 * H + H / 2, 30 * H + H / 2, 33 * H + H / 2, 38 * H, 41 * H + H / 2, 46 * H};
    drawTabbedHeader(canvas, panels, field.left + 1, field.top + V / 4, "\tTrk\tMute\tTrsp\tLoop\tDel\tComp\tVel\tQua\tCha",
                     stops, 9);
}

}  // namespace

void setTrackListDrawHooks(MainPanels& panels) { setDrawHook(panels.tree, kTrackList, drawTrackListHeader); }

TrackListView& trackListView() { return view; }
void resetTrackListView() { view = TrackListView{}; }

int loopDenominator(SequencerState& state) {
    uint32_t reference = kBarOne;
    // In song mode, unless the parallel pattern is edited, the reference is the end of arrangement
    // entry songEntry - 1 instead of bar one.
    if (state.songMode && !state.editParallel && state.arrangementTable) {
        reference = arrangementEntry(state, int(state.songEntry.load()) - 1).end;
    }
    // With no signature events the default denominator is used.
    if (!state.activeSignature.firstEvent) return kDefaultSignature.denominator;
    return signatureAt(state, reference).denominator;
}

bool dataOutOfView(SequencerState& state, int pattern, int firstVisibleTrack) {
    for (int track = 0; track < kTracksPerPattern; ++track) {
        // A track is visible when it lies within kVisibleTrackRows rows from the first visible
        // track.
        bool visible = track >= firstVisibleTrack && track < firstVisibleTrack + kVisibleTrackRows;
        if (!visible && trackSlot(state, pattern, track).hasData) return true;
    }
    return false;
}

Rect trackRowRect(MainPanels& panels, int row) {
    Rect list{};
    findFieldRect(panels.tree.root(), kTrackList, list);
    // Rows begin 3 V below the top: with V 16, row 2 starts at 80.
    const int top = 3 * panels.units.V + row * panels.units.V;
    return {list.left + 1, top, list.right - 1, top + panels.units.V};
}

void drawTrackCell(Canvas* canvas, MainPanels& panels, int firstVisibleTrack, int column, int track) {
    SequencerState& state = *panels.state;
    const int row = track - firstVisibleTrack;
    // A track outside the visible rows is not drawn.
    if (row < 0 || row >= kVisibleTrackRows) return;
    const bool current = track == state.currentTrack;
    Rect cell = trackCellRect(panels.units, column, row);
    // The current track is black with white text, matching the inversion a full draw gives that
    // row.
    fillRect(canvas, cell, current ? kBlack : kWhite);
    // The previous font is kept and selected again at the end.
    int previous = selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
    setTextColor(canvas, current ? kWhite : kBlack);
    const TrackSlot& slot = trackSlot(state, state.currentPattern, track);
    drawCellText(canvas, panels, cell, column, trackCellText(slot, column, track, loopDenominator(state)));
    setTextColor(canvas, kBlack);
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
}

void drawTrackList(Canvas* canvas, MainPanels& panels, int firstVisibleTrack) {
    if (!panels.state || !panels.state->patternTable) return;
    SequencerState& state = *panels.state;
    const int pattern = state.currentPattern;
    // Already shown: nothing is drawn, so a change inside the same pattern needs shownPattern
    // reset.
    if (pattern == view.shownPattern) return;
    view.shownPattern = pattern;
    const int H = panels.units.H, V = panels.units.V;
    const int denominator = loopDenominator(state);
    ScreenField& list = findField(panels.tree.array(), kTrackList);
    int previous = selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
    // A grey marker in the list's top left corner, 3.5 H wide and one row high, inverted below
    // when a track with data lies outside the visible rows.
    Rect marker{list.left + 1, list.top + 1, list.left + 1 + 3 * H + H / 2, list.top + 1 + V};
    fillRect(canvas, marker, kLightGrey);
    drawField(canvas, list);
    if (dataOutOfView(state, pattern, firstVisibleTrack)) invertRect(canvas, marker);
    drawPatternFields(canvas, panels, pattern);
    Rect first = trackColumnRect(panels.units, kTrackNumberColumn);
    // A mid-grey line one pixel high above the first column, 50 H wide.
    fillRect(canvas, {first.left, first.top - 1, first.left + 50 * H, first.top}, kMidGrey);
    setTextColor(canvas, kBlack);
    for (int row = 0; row < kVisibleTrackRows; ++row) {
        const int track = firstVisibleTrack + row;
        Rect rowRect = trackRowRect(panels, row);
        // Rows are drawn black on white; the current row is inverted after the loop.
        fillRect(canvas, rowRect, kWhite);
        const TrackSlot& slot = trackSlot(state, pattern, track);
        for (int column : kTrackColumns) {
            drawCellText(canvas, panels, trackCellRect(panels.units, column, row), column,
                         trackCellText(slot, column, track, denominator));
        }
    }
    // Kept so moveCurrentRow knows which row is inverted now.
    view.shownCurrentTrack = state.currentTrack;
    const int currentRow = state.currentTrack - firstVisibleTrack;
    if (currentRow >= 0 && currentRow < kVisibleTrackRows) invertRect(canvas, trackRowRect(panels, currentRow));
    // The rows were repainted white, so every activity bar starts again from length 0.
    for (int16_t& length : view.barLength) length = 0;
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
}

void moveCurrentRow(Canvas* canvas, MainPanels& panels, int firstVisibleTrack) {
    const int now = panels.state->currentTrack;
    // Inverting a row twice restores it, so the old row is cleared and the new one marked; a row
    // out of view is skipped.
    if (now == view.shownCurrentTrack) return;
    for (int track : {view.shownCurrentTrack, now}) {
        const int row = track - firstVisibleTrack;
        if (row >= 0 && row < kVisibleTrackRows) invertRect(canvas, trackRowRect(panels, row));
    }
    view.shownCurrentTrack = now;
}

void refreshTrackMeters(Canvas* canvas, MainPanels& panels, int firstVisibleTrack) {
    // shownPattern below 0 means the list has not been drawn, so there are no bars to update.
    if (!panels.state || !panels.state->patternTable || view.shownPattern < 0) return;
    SequencerState& state = *panels.state;
    const int H = panels.units.H, V = panels.units.V;
    const Rect mute = trackColumnRect(panels.units, kMuteColumn);
    const int cellWidth = 3 * H;
    for (int row = 0; row < kVisibleTrackRows; ++row) {
        const int track = firstVisibleTrack + row;
        const TrackSlot& slot = trackSlot(state, state.currentPattern, track);
        const int top = mute.top + V / 8 + V / 16 + row * V;
        // The bar area starts at 30 H, 3 H wide, and is shorter than the row so the row background
        // shows above and below it.
        Rect cell{30 * H, top, 30 * H + cellWidth, top + V - V / 4 - V / 16};
        // meterStep decides from the track's activity, level, mute and last drawn bar length
        // whether the bar grows, shrinks or stays.
        MeterStep step = meterStep(state.trackActivity[track], state.trackLevel[track].load(), slot.mute != 0,
                                   view.barLength[track], V, cellWidth);
        if (step.action == MeterAction::grow) {
            fillRect(canvas, {cell.left, cell.top, cell.left + step.length, cell.bottom}, step.color);
        } else if (step.action == MeterAction::shrink) {
            // The shrunk part is filled with the row's background, black on the current track.
            Color background = track == state.currentTrack ? kBlack : kWhite;
            fillRect(canvas, {cell.left + step.length, cell.top, cell.right, cell.bottom}, background);
        }
    }
}
