/*
 * Draws the home view's arrangement list and maps its rows to entries. Row r shows entry current -
 * 1 + r, so row 1 is the highlighted current entry. drawArrangementList records the entry it drew
 * in shownEntry. refreshArrangementList compares the song entry against it and redraws only when
 * the entry moved. upbeatReference is shared with the click and typing code.
 */
#include "editors/arrangement/arrangement_list.h"

#include <cstdio>
#include <string>

#include "dialogs/value_fields.h"
#include "drawing/drawing_helpers.h"
#include "editors/track_list/track_list_columns.h"
#include "platform/ui/canvas.h"
#include "song/arrangement.h"
#include "song/song_structure.h"

namespace {

constexpr int kLastEntry = kUserEntries - 1;

// The song entry the last full draw was made for. It changes only in drawArrangementList.
int shownEntry = kNoEntry;

int currentEntry(SequencerState& state) { return state.songEntry.load(); }

// The column field's left and right edges, with the row's slot V tall counted from the field's
// top.
Rect rowRect(MainPanels& panels, int column, int row) {
    const ScreenField& field = findField(panels.tree.array(), column);
    const int top = field.top + row * panels.units.V;
    return {field.left, top, field.right, top + panels.units.V};
}

void drawRow(Canvas* canvas, MainPanels& panels, int row) {
    SequencerState& state = *panels.state;
    const int entry = arrangementRowEntry(state, row);
    // Row 1 is the current entry because row r shows current - 1 + r.
    const bool current = row == 1;
    const Rect bar = rowRect(panels, kEntryBarColumn, row);
    const Rect name = rowRect(panels, kEntryNameColumn, row);
    // One fill spans the bar through name columns, inset a pixel at each end. It is drawn even for
    // an empty row, so that old text is cleared.
    fillRect(canvas, {bar.left + 1, bar.top, name.right - 1, bar.bottom}, current ? kBlack : kLightGrey);
    if (entry == kNoEntry) return;
    const ArrangementEntry& arranged = arrangementEntry(state, entry);
    setTextColor(canvas, current ? kWhite : kBlack);
    const int H = panels.units.H;
    char text[16];
    // The bar column shows the bar count of the position at the entry's start.
    std::snprintf(text, sizeof text, "%d", int(positionOf(state, entryStart(state, entry)).bars));
    drawText(canvas, bar.right - H / 2, bar.top, text, TextAlign::Right);
    const Rect pattern = rowRect(panels, kEntryPatternColumn, row);
    std::snprintf(text, sizeof text, "%d", arranged.patternNumber % kUserPatterns + 1);
    drawText(canvas, pattern.right - H / 2, pattern.top, text, TextAlign::Right);
    // The name is drawn as a view of the full kNameLength characters rather than up to a
    // terminator.
    drawText(canvas, name.left + H / 2, name.top, std::string_view(arranged.name, kNameLength));
    setTextColor(canvas, kBlack);
}

void drawValue(Canvas* canvas, MainPanels& panels, int number, const std::string& text) {
    const ScreenField& field = findField(panels.tree.array(), number);
    drawTextInField(canvas, fieldRect(field), text, false, field.background, panels.units.V, 0);
}

void drawMuteStrip(Canvas* canvas, MainPanels& panels, int firstVisibleTrack) {
    const ScreenField& strip = findField(panels.tree.array(), kSongMuteStrip);
    const uint32_t mask = arrangementEntry(*panels.state, currentEntry(*panels.state)).muteMask;
    const int V = panels.units.V;
    for (int row = 0; row < kVisibleTrackRows; ++row) {
        const int track = firstVisibleTrack + row;
        // A cell is one row tall and inset by a pixel. A set mask bit for the track fills it
        // black, a clear bit light grey.
        const Rect cell{strip.left + 1, strip.top + row * V + 1, strip.right - 1, strip.top + (row + 1) * V};
        fillRect(canvas, cell, (mask >> track & 1) ? kBlack : kLightGrey);
    }
}

void drawArrangementHeader(Canvas* canvas, const ScreenField& field) {
    MainPanels& panels = *mainPanels();
    const int H = panels.units.H, V = panels.units.V;
    // Tab stops at 2, 6 and 12 character widths for Bar, Pat and Name. The header sits a quarter
    // row below the panel's second row line.
    const int stops[] = {2 * H, 6 * H, 12 * H};
    drawTabbedHeader(canvas, panels, field.left + 1, field.top + V + V / 4, "\tBar\tPat\tName", stops, 3);
}

}  // namespace

void setArrangementDrawHooks(MainPanels& panels) { setDrawHook(panels.tree, kArrangementPanel, drawArrangementHeader); }

int arrangementRowEntry(SequencerState& state, int row) {
    // For example, with current entry 5, row 0 gives 4 and row 8 gives 12. With current entry 0,
    // row 0 is empty, and so are rows whose entry passes kLastEntry.
    const int entry = currentEntry(state) - 1 + row;
    return row < 0 || row >= kArrangementRows || entry < 0 || entry > kLastEntry ? kNoEntry : entry;
}

int arrangementRowAt(MainPanels& panels, int y) {
    Rect column{};
    findFieldRect(panels.tree.root(), kEntryBarColumn, column);
    // -1 above or below the bar column's span. Otherwise integer division picks the row: y = top +
    // 2V + 3 gives row 2.
    if (y < column.top || y >= column.bottom) return -1;
    return (y - column.top) / panels.units.V;
}

uint32_t upbeatReference(SequencerState& state) {
    const int entry = currentEntry(state);
    const uint32_t start = entryStart(state, entry);
    const uint16_t upbeat = arrangementEntry(state, entry).upbeat;
    // The point the upbeat reaches back to. When the upbeat equals or exceeds the start, it is
    // held at 0. For example, start 100 and upbeat 30 give 70.
    return start > upbeat ? start - upbeat : 0;
}

void drawArrangementList(Canvas* canvas, MainPanels& panels, int firstVisibleTrack) {
    // Without state, arrangement table or timebase, nothing is drawn and shownEntry keeps its old
    // value.
    if (!panels.state || !panels.state->arrangementTable || !panels.timebase) return;
    SequencerState& state = *panels.state;
    const int entry = currentEntry(state);
    shownEntry = entry;
    const int previous = selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
    for (int row = 0; row < kArrangementRows; ++row) drawRow(canvas, panels, row);
    const ArrangementEntry& current = arrangementEntry(state, entry);
    const uint32_t start = entryStart(state, entry);
    // The length shows as zero when the end does not lie past the start.
    const int32_t length = current.end > start ? int32_t(current.end - start) : 0;
    drawValue(canvas, panels, kPositionLengthField, lengthText(state, *panels.timebase, length, start));
    drawValue(canvas, panels, kPreStartField, lengthText(state, *panels.timebase, current.upbeat, upbeatReference(state)));
    drawValue(canvas, panels, kEntryTransposeField, numberText(current.transpose, false));
    drawMuteStrip(canvas, panels, firstVisibleTrack);
    // The font that was selected before the list was drawn is put back.
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
}

bool refreshArrangementList(Canvas* canvas, MainPanels& panels, int firstVisibleTrack) {
    // Without state it returns false and draws nothing.
    if (!panels.state || currentEntry(*panels.state) == shownEntry) return false;
    drawArrangementList(canvas, panels, firstVisibleTrack);
    return true;
}
