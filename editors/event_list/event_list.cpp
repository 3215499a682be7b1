/*
 * Keeps the event list editor's single state and places its rows in the edited chain. Chains are
 * walked with nextEvent and prevEvent, and eventListed with the editor's filters decides which
 * events appear. current, rows and lastFound are raw pointers that hold only while place is
 * current. eventListEditor and placeEventList check placeCurrent and call findPlacesAgain to find
 * the current event again and rebuild. placeEventList picks the current event from the song
 * position or keeps it after an edit, and rebuildRows fills the row table around cursorRow.
 * paintEventList sets follow, places the list, then draws rows, arrows and the step position.
 */
#include "editors/event_list/event_list.h"

#include <algorithm>
#include <utility>

#include "drawing/drawing_helpers.h"
#include "drawing/main_panels.h"
#include "platform/ui/canvas.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// The only editor instance. resetEventListEditor replaces it wholesale with defaults, including
// its filters and templates.
EventListEditor editorState;

// Header tab stops in character widths, multiplied by H when painting.
constexpr int kHeaderTabs[] = {3, 15, 22, 28, 32, 37};

// A chain starts with a back-link record, which previousListed stops at and never returns.
bool atChainStart(const EventRecord* p) { return p->status() == kStatusBackLink; }

// The row table from the current event: up to cursorRow listed events before it, then
// forward to the end.
void rebuildRows(const SequencerState& state, EventListEditor& editor) {
    // The grid shows the current event alone, on the first row.
    if (editor.grid) {
        std::fill(std::begin(editor.rows), std::end(editor.rows), nullptr);
        editor.rows[0] = editor.current;
        editor.cursorRow = 0;
        return;
    }
    EventRecord* top = editor.current;
    int above = 0;
    // Walks back at most cursorRow listed events. When the chain start comes sooner, cursorRow
    // shrinks to the count found, so the cursor stays on the current event. For example, cursorRow
    // 5 with two listed events before it leaves cursorRow at 2.
    while (above < editor.cursorRow) {
        EventRecord* previous = previousListed(state, editor, top);
        if (!previous) break;
        top = previous;
        ++above;
    }
    editor.cursorRow = above;
    EventRecord* p = top;
    // Rows fill forward from the top. The chain-end record itself takes a row, because nextListed
    // returns it; after it nextListed gives nullptr, so the remaining rows are null.
    for (EventRecord*& row : editor.rows) {
        row = p;
        p = p ? nextListed(state, editor, p) : nullptr;
    }
    // The place is remembered so that a later chain change is noticed and the pointers are found
    // again.
    editor.place = rememberPlace(state, editor.current);
}

// After another room changed a chain: the current event found again by its place, the
// rows built around it afresh, the last search forgotten.
void findPlacesAgain(SequencerState& state, EventListEditor& editor) {
    EventRecord* first = editedChain(state, editor);
    editor.lastFound = nullptr;
    if (!first) {
        editor.current = nullptr;
        std::fill(std::begin(editor.rows), std::end(editor.rows), nullptr);
        editor.place = rememberPlace(state, nullptr);
        return;
    }
    EventRecord* found = findPlace(state, first, editor.place);
    // A found event that the filters hide, unless it is the chain end, gives way to the next
    // listed event. When nothing is found, the first listed event is used.
    editor.current = found && !isChainEnd(found) && !eventListed(editor.filters, *found) ? nextListed(state, editor, found) : found;
    if (!editor.current) editor.current = firstListed(state, editor, first);
    rebuildRows(state, editor);
}

}  // namespace

EventRecord* firstListed(const SequencerState& state, const EventListEditor& editor, EventRecord* first) {
    EventRecord* p = first;
    while (!isChainEnd(p) && !eventListed(editor.filters, *p)) p = nextEvent(state, p);
    return p;
}

EventListEditor& eventListEditor() {
    SequencerState* state = programValues().state;
    // Only an open editor is checked, and it is re-found only when its place went stale.
    if (editorState.open && state && !placeCurrent(*state, editorState.place)) findPlacesAgain(*state, editorState);
    return editorState;
}

void setCurrentEvent(const SequencerState& state, EventListEditor& editor, EventRecord* event) {
    // Whether the place was current is read before rememberPlace overwrites it.
    const bool rowsCurrent = placeCurrent(state, editor.place);
    editor.current = event;
    editor.place = rememberPlace(state, event);
    // Rows and the last search taken before a chain changed go with the old place.
    if (!rowsCurrent) {
        editor.lastFound = nullptr;
        // While the place was still current, the rows are left as they are; moveEventCursor shifts
        // the cursor row itself and rebuilds only past the list's edges.
        if (event) rebuildRows(state, editor);
        else std::fill(std::begin(editor.rows), std::end(editor.rows), nullptr);
    }
}

void resetEventListEditor() { editorState = EventListEditor{}; }

EventRecord* editedChain(SequencerState& state, const EventListEditor& editor) {
    switch (editor.kind) {
        case EditorKind::tempo: return state.tempoTrack.firstEvent;
        case EditorKind::signature: return state.activeSignature.firstEvent;
        case EditorKind::track: break;
    }
    // Without a pattern table there is no track chain to show.
    if (!state.patternTable) return nullptr;
    const TrackSlot& slot = trackSlot(state, editor.pattern, editor.track);
    return slot.hasData ? slot.firstEvent : nullptr;
}

void countEditedBlocks(SequencerState& state, const EventListEditor& editor, int delta) {
    switch (editor.kind) {
        case EditorKind::track: {
            TrackSlot& slot = trackSlot(state, editor.pattern, editor.track);
            slot.blockCount = uint16_t(slot.blockCount + delta);
            return;
        }
        case EditorKind::tempo: state.tempoTrack.blockCount = uint16_t(state.tempoTrack.blockCount + delta); return;
        case EditorKind::signature: {
            // The active chain is a copy of the header it was taken from.
            const uint16_t count = uint16_t(state.activeSignature.blockCount + delta);
            // The active signature chain may be the same chain as the default or the signature
            // track header. Every header whose first event matches gets the new count, so they
            // stay in step.
            for (ConductorHeader* header : {&state.defaultSignature, &state.signatureTrack, &state.activeSignature}) {
                if (header->firstEvent == state.activeSignature.firstEvent) header->blockCount = count;
            }
            return;
        }
    }
}

uint32_t shownOffset(const EventListEditor& editor) {
    return programValues().preferences.actualPosition ? editor.songOffset : 0;
}

EventRecord* nextListed(const SequencerState& state, const EventListEditor& editor, EventRecord* p) {
    // The chain end has no successor; before it, the end record itself can be returned.
    if (isChainEnd(p)) return nullptr;
    do {
        p = nextEvent(state, p);
    } while (!isChainEnd(p) && !eventListed(editor.filters, *p));
    return p;
}

EventRecord* previousListed(const SequencerState& state, const EventListEditor& editor, EventRecord* p) {
    for (;;) {
        p = prevEvent(state, p);
        if (atChainStart(p)) return nullptr;
        if (eventListed(editor.filters, *p)) return p;
    }
}

void placeEventList(SequencerState& state, EventListEditor& editor) {
    if (!placeCurrent(state, editor.place)) findPlacesAgain(state, editor);
    EventRecord* first = editedChain(state, editor);
    if (!first) return;
    const bool running = engineRunning(state);
    // After an edit, a current event that is still listed, or the chain end, is kept, and only the
    // rows are rebuilt.
    if (editor.keepCurrent && editor.current && (isChainEnd(editor.current) || eventListed(editor.filters, *editor.current))) {
        editor.keepCurrent = false;
        rebuildRows(state, editor);
        if (!running) editor.follow = false;
        return;
    }
    // When the kept event is now filtered out, the search targets its tick + 1, which finds the
    // last listed event at or before that tick.
    uint32_t target = editor.keepCurrent && editor.current ? editor.current->tick() + 1 : 0;
    if (!editor.keepCurrent) {
        const uint32_t position = state.position.load();
        // The target is the song position less the song offset, plus one, capped at kLastTick. The
        // search finds the last listed event with tick < target. For example, position 1000 with
        // offset 200 gives 801 and lands on the last listed event at tick 800 or earlier.
        target = position > editor.songOffset ? position - editor.songOffset : 0;
        target = std::min(target + 1, kLastTick);
    }
    editor.keepCurrent = false;
    // Following walks on from where the last search ended.
    EventRecord* start = first;
    // Resumes from the last found event only when the target moved past the last search. An equal
    // or earlier target starts again at the chain's head.
    if (editor.lastFound && target > editor.lastSearchTick) start = editor.lastFound;
    EventRecord* found = nullptr;
    for (EventRecord* p = start; !isChainEnd(p) && p->tick() < target; p = nextEvent(state, p)) {
        if (eventListed(editor.filters, *p)) found = p;
    }
    // When not following a running transport and the found event lies exactly at target - 1, it
    // moves back to the first listed event at that same tick, so that the cursor lands on the
    // first of simultaneous events.
    if (found && (!running || !editor.follow) && target == found->tick() + 1) {
        for (EventRecord* p = previousListed(state, editor, found); p && p->tick() == found->tick();
             p = previousListed(state, editor, p)) {
            found = p;
        }
    }
    editor.lastFound = found;
    editor.lastSearchTick = target;
    editor.current = found ? found : firstListed(state, editor, first);
    rebuildRows(state, editor);
    // A stopped engine turns follow off after each placement.
    if (!running) editor.follow = false;
}

bool moveEventCursor(SequencerState& state, EventListEditor& editor, int direction) {
    if (!editor.current) return false;
    EventRecord* to = direction > 0 ? nextListed(state, editor, editor.current) : previousListed(state, editor, editor.current);
    if (!to) return false;
    setCurrentEvent(state, editor, to);
    editor.cursorRow += direction;
    // Past the first or last row the cursor row is clamped and the rows are rebuilt around it,
    // which scrolls the list by one.
    if (editor.cursorRow < 0 || editor.cursorRow >= kEventRows) {
        editor.cursorRow = std::clamp(editor.cursorRow, 0, kEventRows - 1);
        rebuildRows(state, editor);
    }
    return true;
}

Rect eventRowRect(const MainPanels& panels, int row) {
    const int H = panels.units.H, V = panels.units.V;
    // Rows start three row heights down and span from 3 to 55 character widths.
    const int top = 3 * V + row * V;
    return {3 * H, top, 55 * H, top + V};
}

void drawListRow(Canvas* canvas, MainPanels& panels, int row, std::string_view text, Color color, bool cursor) {
    const Rect rect = eventRowRect(panels, row);
    fillRect(canvas, rect, kWhite);
    if (!text.empty()) {
        int previous = selectScreenFont(canvas, panels.fonts, panels.units, kFixedFont);
        setTextColor(canvas, color);
        // Right-aligned at the row's right edge, lowered by half the fixed font's text offset.
        drawText(canvas, rect.right, rect.top + panels.fonts.fixedTextOffset / 2, text, TextAlign::Right);
        setTextColor(canvas, kBlack);
        selectScreenFont(canvas, panels.fonts, panels.units, previous);
    }
    // Inverted after the text, so the cursor row shows the text reversed.
    if (cursor) invertRect(canvas, rect);
}

void drawEventRow(Canvas* canvas, MainPanels& panels, EventListEditor& editor, int row) {
    EventRecord* event = editor.rows[row];
    // The chain-end row and empty rows draw as blank white rows.
    const bool shown = event && !isChainEnd(event);
    drawListRow(canvas, panels, row, shown ? eventRowText(*panels.state, *panels.timebase, event, shownOffset(editor)) : "",
                shown ? eventRowColor(*event) : kBlack, row == editor.cursorRow);
}

void paintEventList(Canvas* canvas, MainPanels& panels, EventListEditor& editor) {
    const int H = panels.units.H, V = panels.units.V;
    // Follow is set before placing, so painting while the transport runs tracks the song position.
    // placeEventList clears it again when the engine is stopped.
    editor.follow = true;
    placeEventList(*panels.state, editor);
    // Clears from 3V to 19V, the 16 rows of kEventRows below the header line.
    fillRect(canvas, {3 * H, 3 * V, 55 * H, 19 * V}, kWhite);
    // The grid draws its own area below the current-event line.
    if (!editor.grid) {
        int previous = selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
        int tabs[6];
        for (int i = 0; i < 6; ++i) tabs[i] = kHeaderTabs[i] * H;
        setTextColor(canvas, kBlack);
        drawTabbedText(canvas, 5 * H, 2 * V, "\tPosition\tEvent\tCha\t-1-\t-2-\tLength / Info", tabs, 6);
        selectScreenFont(canvas, panels.fonts, panels.units, previous);
        for (int row = 0; row < kEventRows; ++row) drawEventRow(canvas, panels, editor, row);
    } else {
        drawEventRow(canvas, panels, editor, 0);
    }
    for (auto [number, picture] : {std::pair{kArrowUpField, "EDIT_ARROW_UP_BM"}, std::pair{kArrowDownField, "EDIT_ARROW_DN_BM"}}) {
        Rect arrow{};
        findFieldRect(&editor.fields[0], number, arrow);
        const Size size = pictureSize(picture);
        // Each arrow picture is centred in its field.
        drawPicture(canvas, picture, (arrow.left + arrow.right - size.width) / 2, (arrow.top + arrow.bottom - size.height) / 2);
    }
    drawEditorPosition(canvas, panels, editor);
}

void drawEditorPosition(Canvas* canvas, MainPanels& panels, const EventListEditor& editor) {
    if (editor.kind != EditorKind::track) return;
    Rect position{};
    // Nothing is drawn when the editor's tree lacks the position field.
    if (!findFieldRect(&editor.fields[0], kEditorPositionField, position)) return;
    const int previous = selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
    const std::string text = positionText(*panels.state, *panels.timebase, panels.state->stepPosition);
    drawTextInField(canvas, {position.left + 1, position.top + 1, position.right - 1, position.bottom - 1}, text, false,
                    kLightGreyBackground, panels.units.V, 0);
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
}
