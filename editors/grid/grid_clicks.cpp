#include "editors/grid/grid_clicks.h"

#include <algorithm>

#include "dialogs/click_rule.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_buttons.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/grid/grid_geometry.h"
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
        EventRecord* on = insertGridNote(s, editedChain(s, editor), note.status, pitch, note.velocity, start, length, blocks);
        countEditedBlocks(s, editor, blocks);
        return on;
    });
    preview(note.status, pitch, note.velocity);
    pauseServingMessages(kHoldMs);
    setCursor(CursorKind::Arrow);
    waitForButtons();
}

void redraw(Window* window) { invalidate(window); }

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
    const GridNote note = noteAt(state, chain(), pitch, uint32_t(std::max<int64_t>(tick, 0)));
    if (!note.on) {
        if (right) {
            insertAtPointer(window, pitch, tick);
            return true;
        }
        if (!shift) clearNoteSelection(state, chain());
        redraw(window);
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
    editor.noteTemplate = {note.on->status(), note.on->data1(), note.on->data2()};
    editor.current = note.on;
    editor.keepCurrent = true;
    refreshEventList(window);
    previewEvent(*note.on);
    waitForButtons();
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
