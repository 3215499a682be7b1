/*
 * Handles presses in the grid's note area and the note commands that act on the selection.
 * noteAreaClick sorts a press, by button, modifiers and what lies under the pointer, into a pencil
 * insert, the eraser, a rectangle selection, a selection toggle, a group move or copy, or a length
 * drag. Each drag loops while its buttons are down, taking pointer steps from nextDragStep, which
 * may scroll and redraw. A drag draws inverted frames through DragPicture and gives up through
 * abandonDrag once chainChangeCount shows the chain changed under it. Edits go through
 * changeEditedChain with a lambda that changes the state it is given and returns the event to make
 * current. That event is looked up afresh, because records may move. Selection is marked on
 * note-off records.
 */
#include "editors/grid/grid_clicks.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/click_rule.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_buttons.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_group.h"
#include "editors/grid/grid_notes.h"
#include "editors/grid/grid_outlines.h"
#include "editors/grid/grid_screen.h"
#include "editors/grid/grid_scroll.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/keys.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/note_selection.h"
#include "song/system_texts.h"
#include "transport/quantize.h"

namespace {

constexpr uint32_t kInsertFreeBlocks = 3;
// The pause after a press before the buttons are checked again. A button still down afterwards
// turns the press into a drag or rectangle selection.
constexpr int kHoldMs = 200;

SequencerState& song() { return *programValues().state; }
// Looked up on each call, so it always reflects the chain after any change.
EventRecord* chain() { return editedChain(song(), eventListEditor()); }

void preview(uint8_t status, int pitch, int velocity) {
    const EventRecord note{{uint8_t(pitch), uint8_t(velocity), 0, 0, 0, status}};
    previewEvent(note);
}

// The pencil: a note of the last length at the pointer, refused where it would overlap.
void insertAtPointer(Window* window, int pitch, int64_t tick) {
    SequencerState& state = song();
    EventListEditor& editor = eventListEditor();
    GridState& grid = gridState();
    if (state.freeBlocks < kInsertFreeBlocks) return;
    setCursor(CursorKind::Pencil);
    // A note is at least one zoom step long, so a zero last length still inserts something
    // visible.
    const uint32_t length = std::max<uint32_t>(grid.lastNoteLength, uint32_t(grid.zoom));
    uint32_t start = uint32_t(std::max<int64_t>(tick, 0));
    if (grid.snap) start = snapToGroove(start, programValues().timebase.grooveStep);
    // Pulled back so the note ends by kLastTick; a pointer above the window's top gives start 0.
    start = std::min(start, kLastTick - length);
    if (noteOnWithin(state, chain(), pitch, start, start + length)) {
        showRefusal(window, kNoteOverlapsMessage);
        setCursor(CursorKind::Arrow);
        return;
    }
    const NoteTemplate note = editor.noteTemplate;
    // Clearing the selection first means the new note is the only change the user sees selected
    // afterwards.
    clearNoteSelection(state, chain());
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        int blocks = 0;
        // blocks receives how many blocks the insert used, and countEditedBlocks adds them to the
        // editor's count.
        EventRecord* on = insertGridNote(s, editedChain(s, editor), note.status, pitch, note.velocity, start, length, true, blocks);
        countEditedBlocks(s, editor, blocks);
        return on;
    });
    preview(note.status, pitch, note.velocity);
    // The hold lets the preview be heard before the buttons are waited on.
    pauseServingMessages(kHoldMs);
    setCursor(CursorKind::Arrow);
    waitForRelease(kLeftButton | kRightButton);
}

void redraw(Window* window) { invalidate(window); }

int grooveStep() { return programValues().timebase.grooveStep; }

// Division rounding toward minus infinity for positive b. Pixels left of pitch 0 map to negative
// keys rather than to key 0: floorDiv(-1, 24) = -1, and floorDiv(-24, 24) = -1.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((b - 1 - a) / b); }

// Pixels right of pitch 0's left edge: a place in the pitch range that survives its scrolling.
int keyPixel(const GridGeometry& g, const GridState& grid, int x) { return grid.lowestPitch * g.keyWidth + x - g.left; }

// One pointer step of a drag; beyond the note area the window or the pitch range scrolls and
// the grid is drawn afresh, which wipes what the drag had drawn.
struct DragStep {
    Point at;
    GridGeometry g;
    bool scrolled;
};

// The 5 ms pause lets messages be served between steps while the pointer moves. After a scroll,
// the geometry is computed again, because the window start or lowest pitch has changed. Callers
// pass scrolled on to showDrag as wiped.
DragStep nextDragStep(Window* window, EdgeScroller& scroller) {
    pauseServingMessages(5);
    GridState& grid = gridState();
    DragStep step{cursorPosition(window), gridGeometry(homeView().panels.units, grid), false};
    step.scrolled = scrollAtEdge(scroller, song(), grid, step.g, grooveStep(), step.at, systemMs());
    if (step.scrolled) {
        redrawGrid(window);
        step.g = gridGeometry(homeView().panels.units, grid);
    }
    return step;
}

// What a drag shows while the pointer moves: inverted frames, and its own current-event line.
struct DragPicture {
    Window* window;
    std::vector<Rect> frames;
};

// Inverting a frame twice restores it. The old frames are inverted back, unless a redraw already
// wiped them, before the new ones are inverted and remembered; reversing these steps would leave
// stale frames behind. An empty line leaves the current-event row as it is.
void showDrag(DragPicture& picture, std::vector<Rect> frames, const std::string& line, bool wiped) {
    if (!wiped) invertFrames(picture.window, picture.frames);
    invertFrames(picture.window, frames);
    picture.frames = std::move(frames);
    if (line.empty()) return;
    Canvas* canvas = windowCanvas(picture.window);
    drawListRow(canvas, homeView().panels, 0, line, kBlack, true);
    releaseCanvas(canvas);
}

// The frames go at once; the current-event line comes back with the next paint.
void endDrag(DragPicture& picture) {
    // Inverting again removes the frames; the click state is reset so the next press starts
    // afresh.
    invertFrames(picture.window, picture.frames);
    picture.frames.clear();
    setCursor(CursorKind::Arrow);
    homeView().click = ClickState{};
    invalidate(picture.window);
}

// A drag whose chain changed under it ends without effect once the buttons are up.
void abandonDrag(DragPicture& picture) {
    endDrag(picture);
    waitForRelease(kLeftButton | kRightButton);
}

// The eraser: while the right button is down, the note under the pointer goes; an unselected
// one alone, a selected one with the whole selection.
void eraseUnderPointer(Window* window) {
    SequencerState& state = song();
    setCursor(CursorKind::Eraser);
    EdgeScroller scroller;
    GridState& grid = gridState();
    DragStep step{cursorPosition(window), gridGeometry(homeView().panels.units, grid), false};
    uint32_t changes = chainChangeCount(state);
    // The press itself erases, however soon the button is let go.
    while (true) {
        const GridGeometry& g = step.g;
        const Point at = step.at;
        // Only points inside the note area are tested; outside it, the loop just keeps scrolling.
        if (at.x >= g.left && at.x < g.laneLeft && at.y >= g.noteTop && at.y < g.noteBottom) {
            const int pitch = std::clamp(pitchAtX(g, grid, at.x), 0, 127);
            const GridNote note = noteAt(state, chain(), pitch, uint32_t(std::max<int64_t>(tickAtY(g, grid, at.y), 0)));
            // Only notes with both a note on and a note off are erased.
            if (note.on && note.off) {
                // An unselected note becomes the sole selection, so deleteSelectedNotes removes it
                // alone.
                if (!noteSelected(*note.off)) {
                    clearNoteSelection(state, chain());
                    setNoteSelected(*note.off, true);
                }
                deleteSelectedNotes(window);
                // The erase's own deletion resets the count, so the intact check that follows
                // catches only changes made elsewhere.
                changes = chainChangeCount(state);
            }
        }
        if (!(mouseButtonsDown() & kRightButton)) break;
        step = nextDragStep(window, scroller);
        if (!gridChainIntact(changes)) {
            waitForRelease(kRightButton);
            break;
        }
    }
    pauseServingMessages(75);
    setCursor(CursorKind::Arrow);
    homeView().click = ClickState{};
}

// A rectangle dragged from the press point: on release the notes of its keys (both edge keys
// included) that overlap its time span are selected, with Shift selected ones deselected.
void selectRectangle(Window* window, Point from) {
    GridState& grid = gridState();
    const GridGeometry g0 = gridGeometry(homeView().panels.units, grid);
    const int k = g0.keyWidth;
    // The press point is kept as a key pixel and a tick, which stay valid when the grid scrolls
    // during the drag.
    const int fromKey = keyPixel(g0, grid, from.x);
    const int64_t fromTick = tickAtY(g0, grid, from.y);
    int toKey = fromKey;
    int64_t toTick = fromTick;
    DragPicture picture{window, {}};
    EdgeScroller scroller;
    const uint32_t changes = chainChangeCount(song());
    while (mouseButtonsDown() & kLeftButton) {
        const DragStep step = nextDragStep(window, scroller);
        if (!gridChainIntact(changes)) return abandonDrag(picture);
        const GridGeometry& g = step.g;
        toKey = keyPixel(g, grid, step.at.x);
        toTick = tickAtY(g, grid, step.at.y);
        // The press point is mapped back into the current window. Its y is clamped to -1 to
        // noteBottom, so a press scrolled out of view puts the frame's edge at the area's edge.
        const int pressX = fromKey - grid.lowestPitch * k + g.left;
        const int pressY = int(std::clamp<int64_t>((fromTick - int64_t(grid.windowStart)) / grid.zoom + g.noteTop, -1, g.noteBottom));
        // The frame includes the pointer's pixel, through the +1, and is kept within the note
        // area, stopping one pixel short of the lane.
        const Rect frame{std::max(std::min(pressX, step.at.x), g.left), std::max(std::min(pressY, step.at.y), g.noteTop),
                         std::min(std::max(pressX, step.at.x) + 1, g.laneLeft - 1),
                         std::min(std::max(pressY, step.at.y) + 1, g.noteBottom)};
        showDrag(picture, isEmpty(frame) ? std::vector<Rect>{} : std::vector<Rect>{frame}, "", step.scrolled);
    }
    endDrag(picture);
    const bool shift = keyModifiers() & kModShift;
    // Keys left or right of the pitch range are clamped to pitches 0 and 127.
    const int lowPitch = std::clamp(floorDiv(std::min(fromKey, toKey), k), 0, 127);
    const int highPitch = std::clamp(floorDiv(std::max(fromKey, toKey), k), 0, 127);
    const int64_t start = std::max<int64_t>(std::min(fromTick, toTick), 0);
    const int64_t end = std::max<int64_t>(std::max(fromTick, toTick), 0);
    SequencerState& state = song();
    EventRecord* first = chain();
    NotePairs pairs(state, first);
    EventRecord* firstAffected = nullptr;
    // The walk stops at the first event after the rectangle's end tick.
    for (EventRecord* p = first; !isChainEnd(p) && p->tick() <= end; p = nextEvent(state, p)) {
        if (!isNoteOn(p) || p->data1() < lowPitch || p->data1() > highPitch) continue;
        const NoteOffSearch off = pairs.find(p);
        // A note overlaps when its note off is at or after start and its note on is at or before
        // end. Notes without a note off are passed over.
        if (!off.found || off.position->tick() < start) continue;
        // Without Shift every overlapping note is selected; with Shift, selected ones are
        // deselected and the others selected.
        setNoteSelected(*off.position, !(shift && noteSelected(*off.position)));
        if (!firstAffected) firstAffected = p;
    }
    if (firstAffected) makeCurrentEvent(window, firstAffected);
    redraw(window);
}

// The change for every selected note; the dragged note, at its new place, stays current.
void applyToSelection(Window* window, GroupChange change, const GridNote& dragged) {
    EventListEditor& editor = eventListEditor();
    GroupResult result = GroupResult::unchanged;
    // The dragged note's pitch and start after the change are computed before the chain changes.
    // The note is then found there in the changed chain, to be made current.
    const int pitch = dragged.on->data1() + change.pitchDelta;
    const uint32_t start = uint32_t(int64_t(dragged.on->tick()) + change.timeDelta);
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        result = applyGroupChange(s, editor.pattern, editor.track, change);
        return noteAt(s, editedChain(s, editor), pitch, start).on;
    });
    if (result == GroupResult::noMemory) showRefusal(window, kNotEnoughMemoryText);
}

bool sameMove(const GroupChange& a, const GroupChange& b) {
    return a.timeDelta == b.timeDelta && a.pitchDelta == b.pitchDelta && a.copy == b.copy;
}

// Left: move (copy with Alt) the selected notes; the first movement decides the axis unless
// Ctrl or both buttons allow both. The group moves rigidly, so what is shown is what the
// release applies.
void dragSelection(Window* window, const GridNote& note) {
    GridState& grid = gridState();
    SequencerState& state = song();
    const EventListEditor& editor = eventListEditor();
    const GridGeometry g0 = gridGeometry(homeView().panels.units, grid);
    setCursor(CursorKind::Move);
    const Point from = cursorPosition(window);
    const int fromPitch = grid.lowestPitch + floorDiv(from.x - g0.left, g0.keyWidth);
    const int64_t fromTick = tickAtY(g0, grid, from.y);
    const std::vector<SelectedNote> group = selectedNotes(state, chain());
    const GroupBounds bounds = groupBounds(group);
    enum class Axis { undecided, pitch, time, both } axis = Axis::undecided;
    const int pitch = note.on->data1();
    const uint32_t start = note.on->tick();
    GroupChange change;
    DragPicture picture{window, {}};
    EdgeScroller scroller;
    const uint32_t changes = chainChangeCount(state);
    bool shown = false;
    while (mouseButtonsDown() != 0) {
        const DragStep step = nextDragStep(window, scroller);
        if (!gridChainIntact(changes)) return abandonDrag(picture);
        const int dx = step.at.x - from.x, dy = step.at.y - from.y;
        // Once Ctrl or both buttons set the axis to both, it stays both for the rest of the drag.
        if ((keyModifiers() & kModControl) || mouseButtonsDown() == (kLeftButton | kRightButton)) axis = Axis::both;
        else if (axis == Axis::undecided && (dx || dy)) axis = std::abs(dx) >= std::abs(dy) ? Axis::pitch : Axis::time;
        GroupChange next{0, 0, 0, bool(keyModifiers() & kModAlt)};
        if (axis == Axis::pitch || axis == Axis::both) {
            next.pitchDelta = grid.lowestPitch + floorDiv(step.at.x - step.g.left, step.g.keyWidth) - fromPitch;
        }
        if (axis == Axis::time || axis == Axis::both) {
            // The pointer's tick difference is truncated toward zero to whole zoom steps. Example:
            // zoom 24 and 50 ticks below the press give 2 steps, so +48 ticks before snapping.
            const int64_t steps = (tickAtY(step.g, grid, step.at.y) - fromTick) / grid.zoom;
            int64_t newStart = std::clamp<int64_t>(int64_t(start) + steps * grid.zoom, 0, kLastTick);
            if (grid.snap) newStart = snapToGroove(uint32_t(newStart), grooveStep());
            next.timeDelta = int32_t(newStart - int64_t(start));
        }
        // clampGroupChange limits the change using the whole group's bounds, so every note can
        // take the same delta.
        next = clampGroupChange(bounds, next);
        // A note is previewed only when the pitch delta changes, not on every step.
        if (next.pitchDelta != change.pitchDelta) preview(note.on->status(), pitch + next.pitchDelta, note.on->data2());
        // Redrawn only on the first step, after a scroll, or when the move changes.
        if (!shown || step.scrolled || !sameMove(next, change)) {
            const std::string line = moveRowText(state, programValues().timebase, uint32_t(int64_t(start) + next.timeDelta),
                                                 shownOffset(editor), next.timeDelta, next.pitchDelta, next.copy);
            showDrag(picture, groupFrames(step.g, grid, group, next), line, step.scrolled);
            shown = true;
        }
        change = next;
    }
    endDrag(picture);
    // Whether Alt is held at release decides between copy and move.
    change.copy = keyModifiers() & kModAlt;
    if (change.timeDelta != 0 || change.pitchDelta != 0) applyToSelection(window, change, note);
}

// Right: the note's length follows the pointer; with Alt every selected note takes it.
void dragLength(Window* window, const GridNote& note) {
    GridState& grid = gridState();
    SequencerState& state = song();
    const EventListEditor& editor = eventListEditor();
    setCursor(CursorKind::PointFinger);
    const Point from = cursorPosition(window);
    const uint32_t start = note.on->tick();
    const int pitch = note.on->data1();
    uint32_t length = note.off->tick() - start;
    bool moved = false;
    DragPicture picture{window, {}};
    EdgeScroller scroller;
    const uint32_t changes = chainChangeCount(state);
    uint32_t shownLength = 0;
    while (mouseButtonsDown() != 0) {
        const DragStep step = nextDragStep(window, scroller);
        if (!gridChainIntact(changes)) return abandonDrag(picture);
        // Only vertical movement counts. A press and release without it changes nothing.
        moved = moved || step.at.y != from.y;
        // The length follows the pointer in whole zoom steps from the note's start, at least one
        // step, before lengthRule applies the groove and snap.
        const int64_t steps = (tickAtY(step.g, grid, step.at.y) - int64_t(start)) / grid.zoom;
        const uint32_t dragged = uint32_t(std::clamp<int64_t>(steps * grid.zoom, grid.zoom, kLastTick));
        length = lengthRule(dragged, grooveStep(), grid.snap);
        // Skips redrawing while the length is unchanged and no scroll has wiped the picture.
        if (length == shownLength && !step.scrolled) continue;
        const Rect frame = noteRect(step.g, grid, pitch, start, int64_t(start) + length);
        showDrag(picture, isEmpty(frame) ? std::vector<Rect>{} : std::vector<Rect>{frame},
                 lengthRowText(state, programValues().timebase, start, shownOffset(editor), length), step.scrolled);
        shownLength = length;
    }
    endDrag(picture);
    if (!moved) return;
    const uint32_t end = std::min(start + length, kLastTick);
    // The search starts one tick after start, so the note's own note on is not counted as an
    // overlap.
    if (noteOnWithin(state, chain(), pitch, start + 1, end)) return showRefusal(window, kNoteOverlapsMessage);
    // The new length becomes the length the pencil inserts next.
    grid.lastNoteLength = length;
    // With Alt, the length goes into the group change, so every selected note takes it.
    if (keyModifiers() & kModAlt) return applyToSelection(window, {0, 0, length, false}, note);
    EventRecord* off = note.off;
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        EventRecord* first = editedChain(s, eventListEditor());
        // The note off is shifted by the distance from its present tick to the new end.
        moveEvent(s, first, off, int32_t(end) - int32_t(off->tick()));
        // Records may have shifted in their blocks; the note on is found afresh.
        return noteAt(s, first, pitch, start).on;
    });
}

}  // namespace

// The cases are tried in order: Ctrl+right inserts even over a note, Shift+right erases, and only
// then is the note under the pointer looked up. Any press in the area turns off following.
bool noteAreaClick(Window* window, Point point, int buttonCode, int modifiers) {
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    if (point.x < g.left || point.x >= g.laneLeft || point.y < g.noteTop || point.y >= g.noteBottom) return false;
    EventListEditor& editor = eventListEditor();
    SequencerState& state = song();
    editor.follow = false;
    const int pitch = std::clamp(pitchAtX(g, grid, point.x), 0, 127);
    const int64_t tick = tickAtY(g, grid, point.y);
    const bool right = buttonCode & kRightButton, shift = modifiers & kModShift;
    if (right && (modifiers & kModControl)) {
        insertAtPointer(window, pitch, tick);
        return true;
    }
    if (right && shift) {
        eraseUnderPointer(window);
        return true;
    }
    const GridNote note = noteAt(state, chain(), pitch, uint32_t(std::max<int64_t>(tick, 0)));
    if (!note.on) {
        // A right press on an empty place inserts with the pencil.
        if (right) {
            insertAtPointer(window, pitch, tick);
            return true;
        }
        // A left press on an empty place clears the selection unless Shift is held. If the button
        // is still down after the hold, it starts a rectangle; otherwise a note of that pitch is
        // previewed.
        if (!shift) clearNoteSelection(state, chain());
        redraw(window);
        pauseServingMessages(kHoldMs);
        if (mouseButtonsDown() & kLeftButton) {
            selectRectangle(window, point);
            return true;
        }
        preview(uint8_t(0x90), pitch, kPreviewVelocity);
        waitForRelease(kLeftButton | kRightButton);
        return true;
    }
    // Shift on a note toggles only that note's selection. A note without a note off stays
    // unselected.
    if (shift) {
        if (note.off) setNoteSelected(*note.off, !noteSelected(*note.off));
        redraw(window);
        waitForRelease(kLeftButton | kRightButton);
        return true;
    }
    // A note without note-off cannot be selected: the selection ends and a drag moves nothing.
    if (!note.off || !noteSelected(*note.off)) {
        clearNoteSelection(state, chain());
        if (note.off) setNoteSelected(*note.off, true);
    }
    const uint32_t end = note.off ? note.off->tick() : kLastTick;
    // The press must fall within the note's span, or up to one zoom step past its end, to start a
    // drag. Elsewhere, only the selection change shows.
    if (tick < note.on->tick() || tick > int64_t(end) + grid.zoom) {
        redraw(window);
        waitForRelease(kLeftButton | kRightButton);
        return true;
    }
    // The pressed note's status, pitch and velocity become the template for later pencil inserts.
    editor.noteTemplate = {note.on->status(), note.on->data1(), note.on->data2()};
    makeCurrentEvent(window, note.on);
    previewEvent(*note.on);
    const uint32_t changes = chainChangeCount(state);
    pauseServingMessages(kHoldMs);
    // A chain that changed during the hold ends the press without a drag.
    if (!gridChainIntact(changes)) {
        waitForRelease(kLeftButton | kRightButton);
        return true;
    }
    const int held = mouseButtonsDown();
    if (held & kLeftButton) dragSelection(window, note);
    else if ((held & kRightButton) && note.off) dragLength(window, note);
    else waitForRelease(kLeftButton | kRightButton);
    return true;
}

void selectNotesCommand(Window* window, int id) {
    constexpr SelectNotes kinds[] = {SelectNotes::all, SelectNotes::toggle, SelectNotes::following,
                                     SelectNotes::equalPitch, SelectNotes::lowerOrSamePitch};
    EventListEditor& editor = eventListEditor();
    // Selections relative to the current event use its tick, or 0 when there is no current event
    // or it is at the chain end.
    const uint32_t current = editor.current && !isChainEnd(editor.current) ? editor.current->tick() : 0;
    // id is offset by kFirstSelectNotes to index kinds. A false return shows the one-note-selected
    // refusal.
    if (!selectNotes(song(), chain(), kinds[id - kFirstSelectNotes], current)) return showRefusal(window, kOneNoteSelectedMessage);
    redraw(window);
}

void deleteSelectedNotes(Window* window) {
    SequencerState& state = song();
    EventListEditor& editor = eventListEditor();
    // With no notes selected, the current event is deleted instead.
    if (selectedCount(state, chain()) == 0) {
        editor.follow = false;
        deleteCurrentEvent(window);
        return;
    }
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        uint32_t firstTick = kLastTick;
        int freed = 0;
        for (EventRecord* p = editedChain(s, editor); !isChainEnd(p);) {
            const NoteOffSearch off = isNoteOn(p) ? findNoteOff(s, p) : NoteOffSearch{nullptr, false};
            if (!off.found || !noteSelected(*off.position)) {
                p = nextEvent(s, p);
                continue;
            }
            firstTick = std::min(firstTick, p->tick());
            // The note off lies later, so deleting it first keeps p where it is.
            freed += deleteGroup(s, off.position);
            // The event before p is found before p goes. If p was the first event, marked by the
            // back link before it, the walk restarts from the chain's start; otherwise it
            // continues after that event.
            EventRecord* before = prevEvent(s, p);
            const bool atStart = before->status() == kStatusBackLink;
            freed += deleteGroup(s, p);
            p = atStart ? editedChain(s, editor) : nextEvent(s, before);
        }
        // The blocks freed are taken off the editor's count.
        countEditedBlocks(s, editor, -freed);
        // The event at or after the earliest deleted note becomes current.
        return findFirstAtOrAfter(s, editedChain(s, editor), firstTick);
    });
}

void quantizeSelectedNotes(Window* window, bool quantize) {
    SequencerState& state = song();
    EventListEditor& editor = eventListEditor();
    // With no notes selected, this refuses and leaves the chain untouched.
    if (selectedCount(state, chain()) == 0) return showRefusal(window, kNoEventsSelectedMessage);
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        EventRecord* first = editedChain(s, editor);
        NotePairs pairs(s, first);
        QuantizeCarry carry;
        const int q = grooveNumber(programValues().timebase.grooveStep);
        for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(s, p)) {
            if (!isNoteOn(p)) continue;
            const NoteOffSearch off = pairs.find(p);
            if (!off.found || !noteSelected(*off.position)) continue;
            // Every selected note first has its shift undone, so "Deq" leaves it at its unshifted
            // place. "Qua" then quantizes it from there.
            undoShift(s, p);
            if (quantize) quantizeNote(s, quantizeSettings(programValues()), q, p, carry);
        }
        // Sorting afterwards restores tick order, since notes moved in place.
        sortChain(s, first);
        return nullptr;
    });
}
