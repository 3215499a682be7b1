#include "editors/grid/grid_clicks.h"

#include <algorithm>
#include <cstdlib>

#include "dialogs/click_rule.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_buttons.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_group.h"
#include "editors/grid/grid_notes.h"
#include "editors/home/home_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "song/system_texts.h"
#include "transport/quantize.h"

namespace {

constexpr uint32_t kInsertFreeBlocks = 3;
constexpr int kHoldMs = 200;
constexpr uint8_t kPreviewVelocity = 81;

SequencerState& song() { return *programValues().state; }
EventRecord* chain() { return editedChain(song(), eventListEditor()); }

void waitForButtons() {
    while (mouseButtonsDown() != 0) pauseServingMessages(5);
    homeView().click = ClickState{};
}

void showRefusal(Window* window, const char* text) { messageBox(window, text, kProgramTitle, kMbOk | kMbIconError); }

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
    const uint32_t length = std::max<uint32_t>(grid.lastNoteLength, uint32_t(grid.zoom));
    uint32_t start = uint32_t(std::max<int64_t>(tick, 0));
    if (grid.snap) start = snapToGroove(start, programValues().timebase.grooveStep);
    start = std::min(start, kLastTick - length);
    if (noteOnWithin(state, chain(), pitch, start, start + length)) {
        showRefusal(window, kNoteOverlapsMessage);
        setCursor(CursorKind::Arrow);
        return;
    }
    const NoteTemplate note = editor.noteTemplate;
    clearNoteSelection(state, chain());
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        int blocks = 0;
        EventRecord* on = insertGridNote(s, editedChain(s, editor), note.status, pitch, note.velocity, start, length, true, blocks);
        countEditedBlocks(s, editor, blocks);
        return on;
    });
    preview(note.status, pitch, note.velocity);
    pauseServingMessages(kHoldMs);
    setCursor(CursorKind::Arrow);
    waitForButtons();
}

void redraw(Window* window) { invalidate(window); }

// The eraser: while the right button is down, the note under the pointer goes; an unselected
// one alone, a selected one with the whole selection.
void eraseUnderPointer(Window* window) {
    SequencerState& state = song();
    setCursor(CursorKind::Eraser);
    // The press itself erases, however soon the button is let go.
    do {
        GridState& grid = gridState();
        const GridGeometry g = gridGeometry(homeView().panels.units, grid);
        const Point at = cursorPosition(window);
        if (at.x >= g.left && at.x < g.laneLeft && at.y >= g.noteTop && at.y < g.noteBottom) {
            const int pitch = std::clamp(pitchAtX(g, grid, at.x), 0, 127);
            const GridNote note = noteAt(state, chain(), pitch, uint32_t(std::max<int64_t>(tickAtY(g, grid, at.y), 0)));
            if (note.on && note.off) {
                if (!noteSelected(*note.off)) {
                    clearNoteSelection(state, chain());
                    setNoteSelected(*note.off, true);
                }
                deleteSelectedNotes(window);
            }
        }
        pauseServingMessages(5);
    } while (mouseButtonsDown() & kRightButton);
    pauseServingMessages(75);
    setCursor(CursorKind::Arrow);
    homeView().click = ClickState{};
}

// A rectangle dragged from the press point: on release the notes of its keys (both edge keys
// included) that overlap its time span are selected, with Shift selected ones deselected.
void selectRectangle(Window* window, Point from) {
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    Point to = from;
    while (mouseButtonsDown() & kLeftButton) {
        pauseServingMessages(5);
        to = cursorPosition(window);
    }
    homeView().click = ClickState{};
    const bool shift = keyModifiers() & kModShift;
    const int lowPitch = std::clamp(pitchAtX(g, grid, std::min(from.x, to.x)), 0, 127);
    const int highPitch = std::clamp(pitchAtX(g, grid, std::max(from.x, to.x)), 0, 127);
    const int64_t start = std::max<int64_t>(tickAtY(g, grid, std::min(from.y, to.y)), 0);
    const int64_t end = std::max<int64_t>(tickAtY(g, grid, std::max(from.y, to.y)), 0);
    SequencerState& state = song();
    EventListEditor& editor = eventListEditor();
    EventRecord* first = chain();
    NotePairs pairs(state, first);
    EventRecord* firstAffected = nullptr;
    for (EventRecord* p = first; !isChainEnd(p) && p->tick() <= end; p = nextEvent(state, p)) {
        if (!isNoteOn(p) || p->data1() < lowPitch || p->data1() > highPitch) continue;
        const NoteOffSearch off = pairs.find(p);
        if (!off.found || off.position->tick() < start) continue;
        setNoteSelected(*off.position, !(shift && noteSelected(*off.position)));
        if (!firstAffected) firstAffected = p;
    }
    if (firstAffected) {
        editor.current = firstAffected;
        editor.keepCurrent = true;
        refreshEventList(window);
    }
    redraw(window);
}

void applyToSelection(Window* window, GroupChange change) {
    EventListEditor& editor = eventListEditor();
    GroupResult result = GroupResult::unchanged;
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        result = applyGroupChange(s, editor.pattern, editor.track, change);
        return nullptr;
    });
    if (result == GroupResult::noMemory) showRefusal(window, kNotEnoughMemoryText);
}

// Left: move (copy with Alt) the selected notes; the first movement decides the axis unless
// Ctrl or both buttons allow both.
void dragSelection(Window* window, const GridNote& note) {
    const GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    setCursor(CursorKind::Move);
    const Point from = cursorPosition(window);
    enum class Axis { undecided, pitch, time, both } axis = Axis::undecided;
    const int pitch = note.on->data1();
    const uint32_t start = note.on->tick();
    int32_t timeDelta = 0;
    int pitchDelta = 0;
    while (mouseButtonsDown() != 0) {
        pauseServingMessages(5);
        const Point now = cursorPosition(window);
        const int dx = now.x - from.x, dy = now.y - from.y;
        if ((keyModifiers() & kModControl) || mouseButtonsDown() == (kLeftButton | kRightButton)) axis = Axis::both;
        else if (axis == Axis::undecided && (dx || dy)) axis = std::abs(dx) >= std::abs(dy) ? Axis::pitch : Axis::time;
        const int newPitch = axis == Axis::time ? pitch : std::clamp(pitch + dx / g.keyWidth, 0, 127);
        int64_t newStart = axis == Axis::pitch ? start : std::max<int64_t>(int64_t(start) + int64_t(dy) * grid.zoom, 0);
        if (grid.snap) newStart = snapToGroove(uint32_t(newStart), programValues().timebase.grooveStep);
        if (newPitch != pitch + pitchDelta) preview(note.on->status(), newPitch, note.on->data2());
        pitchDelta = newPitch - pitch;
        timeDelta = int32_t(newStart - int64_t(start));
    }
    setCursor(CursorKind::Arrow);
    const bool copy = keyModifiers() & kModAlt;
    if (timeDelta != 0 || pitchDelta != 0) applyToSelection(window, {timeDelta, pitchDelta, 0, copy});
    homeView().click = ClickState{};
}

// Right: the note's length follows the pointer; with Alt every selected note takes it.
void dragLength(Window* window, const GridNote& note) {
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    setCursor(CursorKind::PointFinger);
    const Point from = cursorPosition(window);
    const uint32_t start = note.on->tick();
    const int pitch = note.on->data1();
    uint32_t length = note.off->tick() - start;
    bool moved = false;
    while (mouseButtonsDown() != 0) {
        pauseServingMessages(5);
        const Point now = cursorPosition(window);
        moved = moved || now.y != from.y;
        const int64_t steps = (tickAtY(g, grid, now.y) - int64_t(start)) / grid.zoom;
        const uint32_t dragged = uint32_t(std::max<int64_t>(steps, 1) * grid.zoom);
        length = lengthRule(dragged, programValues().timebase.grooveStep, grid.snap);
    }
    setCursor(CursorKind::Arrow);
    homeView().click = ClickState{};
    if (!moved) return;
    const uint32_t end = std::min(start + length, kLastTick);
    if (noteOnWithin(song(), chain(), pitch, start + 1, end)) return showRefusal(window, kNoteOverlapsMessage);
    grid.lastNoteLength = length;
    if (keyModifiers() & kModAlt) return applyToSelection(window, {0, 0, length, false});
    EventListEditor& editor = eventListEditor();
    EventRecord* off = note.off;
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        moveEvent(s, editedChain(s, editor), off, int32_t(end) - int32_t(off->tick()));
        return nullptr;
    });
}

}  // namespace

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
        if (right) {
            insertAtPointer(window, pitch, tick);
            return true;
        }
        if (!shift) clearNoteSelection(state, chain());
        redraw(window);
        pauseServingMessages(kHoldMs);
        if (mouseButtonsDown() & kLeftButton) {
            selectRectangle(window, point);
            return true;
        }
        preview(uint8_t(0x90), pitch, kPreviewVelocity);
        waitForButtons();
        return true;
    }
    if (shift) {
        if (note.off) setNoteSelected(*note.off, !noteSelected(*note.off));
        redraw(window);
        waitForButtons();
        return true;
    }
    if (note.off && !noteSelected(*note.off)) {
        clearNoteSelection(state, chain());
        setNoteSelected(*note.off, true);
    }
    const uint32_t end = note.off ? note.off->tick() : kLastTick;
    if (tick < note.on->tick() || tick > int64_t(end) + grid.zoom) {
        redraw(window);
        waitForButtons();
        return true;
    }
    editor.noteTemplate = {note.on->status(), note.on->data1(), note.on->data2()};
    editor.current = note.on;
    editor.keepCurrent = true;
    refreshEventList(window);
    previewEvent(*note.on);
    pauseServingMessages(kHoldMs);
    const int held = mouseButtonsDown();
    if (held & kLeftButton) dragSelection(window, note);
    else if ((held & kRightButton) && note.off) dragLength(window, note);
    else waitForButtons();
    return true;
}

void selectNotesCommand(Window* window, int id) {
    constexpr SelectNotes kinds[] = {SelectNotes::all, SelectNotes::toggle, SelectNotes::following,
                                     SelectNotes::equalPitch, SelectNotes::lowerOrSamePitch};
    EventListEditor& editor = eventListEditor();
    const uint32_t current = editor.current && !isChainEnd(editor.current) ? editor.current->tick() : 0;
    if (!selectNotes(song(), chain(), kinds[id - 3217], current)) return showRefusal(window, kOneNoteSelectedMessage);
    redraw(window);
}

void deleteSelectedNotes(Window* window) {
    SequencerState& state = song();
    EventListEditor& editor = eventListEditor();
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
            EventRecord* before = prevEvent(s, p);
            const bool atStart = before->status() == kStatusBackLink;
            freed += deleteGroup(s, p);
            p = atStart ? editedChain(s, editor) : nextEvent(s, before);
        }
        countEditedBlocks(s, editor, -freed);
        return findFirstAtOrAfter(s, editedChain(s, editor), firstTick);
    });
}

void quantizeSelectedNotes(Window* window, bool quantize) {
    SequencerState& state = song();
    EventListEditor& editor = eventListEditor();
    if (selectedCount(state, chain()) == 0) return showRefusal(window, kNoEventsSelectedMessage);
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        EventRecord* first = editedChain(s, editor);
        NotePairs pairs(s, first);
        QuantizeCarry carry;
        const int q = kTicksPerWhole / programValues().timebase.grooveStep;
        for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(s, p)) {
            if (!isNoteOn(p)) continue;
            const NoteOffSearch off = pairs.find(p);
            if (!off.found || !noteSelected(*off.position)) continue;
            undoShift(s, p);
            if (quantize) quantizeNote(s, quantizeSettings(programValues()), q, p, carry);
        }
        sortChain(s, first);
        return nullptr;
    });
}
