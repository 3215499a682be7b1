#include "editors/event_list/event_list_commands.h"

#include <algorithm>

#include "driver/state/engine_request.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_window.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

enum EditorCommand : int {
    kOkButton = 5250,
    kUnlockButton = 5251,
    kFirstFilterButton = 5254,
    kLastFilterButton = 5259,
    kStepInputButton = 5262,
};

bool wasRunning = false;

bool& filterFlag(EventFilters& filters, int index) {
    bool* flags[] = {&filters.noteOn, &filters.noteOff, &filters.program, &filters.pitchWheel, &filters.pressure,
                     &filters.controller};
    return *flags[index];
}

void redrawRows(Window* window) {
    Canvas* canvas = windowCanvas(window);
    for (int row = 0; row < kEventRows; ++row) drawEventRow(canvas, homeView().panels, eventListEditor(), row);
    releaseCanvas(canvas);
}

// Re-places the list and redraws its rows.
void replace(Window* window) {
    EventListEditor& editor = eventListEditor();
    placeEventList(*programValues().state, editor);
    redrawRows(window);
}

void moveCursor(Window* window, int direction) {
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    editor.follow = false;
    const int oldRow = editor.cursorRow;
    EventRecord* const oldTop = editor.rows[0];
    if (!moveEventCursor(state, editor, direction)) return;
    if (editor.rows[0] != oldTop) {
        redrawRows(window);
    } else {
        Canvas* canvas = windowCanvas(window);
        drawEventRow(canvas, homeView().panels, editor, oldRow);
        drawEventRow(canvas, homeView().panels, editor, editor.cursorRow);
        releaseCanvas(canvas);
    }
    previewEvent(*editor.current);
}

// A click on a row other than the cursor row moves the cursor there.
void clickRow(Window* window, int row) {
    EventListEditor& editor = eventListEditor();
    if (!editor.rows[row] || row == editor.cursorRow) return;
    const int oldRow = editor.cursorRow;
    editor.current = editor.rows[row];
    editor.cursorRow = row;
    Canvas* canvas = windowCanvas(window);
    drawEventRow(canvas, homeView().panels, editor, oldRow);
    drawEventRow(canvas, homeView().panels, editor, row);
    releaseCanvas(canvas);
    if (isNoteOn(editor.current)) previewEvent(*editor.current);
}

}  // namespace

void previewEvent(const EventRecord& event) {
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    const uint8_t status = event.status();
    if (editor.kind != EditorKind::track || status < 0x80 || status >= 0xF0 || isNoteOff(&event)) return;
    const TrackSlot& slot = trackSlot(state, editor.pattern, editor.track);
    const uint8_t channel = slot.channel < 16 ? slot.channel : status & 0x0F;
    uint8_t data1 = event.data1(), data2 = event.data2();
    if ((status & 0xF0) == 0x90) {
        int pitch = data1 + slot.transpose;
        if (state.songMode && !state.noSongTranspose[slot.port & 1][channel]) {
            pitch += arrangementEntry(state, int(state.songEntry.load())).transpose;
        }
        data1 = uint8_t(std::clamp(pitch, 0, 127));
        const int velocity = 64 + ((data2 - 64) >> std::min<int>(slot.compress, 7)) + slot.velocity;
        data2 = uint8_t(std::clamp(velocity, 1, 127));
    }
    // A message still waiting to go out is let through first.
    awaitEngineRequest(state, state.previewRequest);
    state.previewStatus = uint8_t((status & 0xF0) | channel);
    state.previewNote = data1;
    state.previewVelocity = data2;
    state.previewPort = slot.port;
    state.previewRequest.store(uint8_t(1));
}

bool eventListCommand(Window* window, int id) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open || id < kFirstEditorButton || id >= kFirstEditorButton + kEditorButtonCount) return false;
    SequencerState& state = *programValues().state;
    PushButton* button = editor.buttons[id - kFirstEditorButton];
    if (id == kOkButton) {
        closeEventList(window);
    } else if (id == kUnlockButton) {
        editor.follow = true;
        editor.lastFound = nullptr;
        replace(window);
    } else if (id >= kFirstFilterButton && id <= kLastFilterButton) {
        bool& flag = filterFlag(editor.filters, id - kFirstFilterButton);
        flag = !flag;
        setButtonHighlight(button, flag);
        editor.lastFound = nullptr;
        // The cursor stays on its event while it is still listed.
        editor.keepCurrent = true;
        replace(window);
    } else if (id == kStepInputButton) {
        const bool on = state.stepInput.load() == 0;
        state.stepInput.store(on ? 1 : 0);
        setButtonHighlight(button, on);
    }
    return true;
}

bool eventListKey(Window* window, int key) {
    if (!eventListEditor().open) return false;
    if (key == kKeyUp) moveCursor(window, -1);
    else if (key == kKeyDown) moveCursor(window, 1);
    else return false;
    return true;
}

bool eventListClick(Window* window, Point point, int buttonCode) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return false;
    const int field = fieldAt(point);
    if (field == kArrowUpField || field == kArrowDownField) {
        if (buttonCode == kLeftButton) moveCursor(window, field == kArrowUpField ? -1 : 1);
        return true;
    }
    if (field < kEventPositionColumn || field > kEventInfoColumn) return field >= kEditorFrame && field <= kEditorPositionField;
    editor.follow = false;
    const int row = (point.y - 3 * homeView().panels.units.V) / homeView().panels.units.V;
    if (row < 0 || row >= kEventRows) return true;
    clickRow(window, row);
    return true;
}

void eventListTimerTick(Window* window) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return;
    SequencerState& state = *programValues().state;
    const bool running = engineRunning(state);
    // Starting the transport follows the song position; stopping ends it.
    if (running != wasRunning) {
        wasRunning = running;
        editor.follow = running;
    }
    if (!running || !editor.follow || !editor.current) return;
    EventRecord* next = nextListed(state, editor, editor.current);
    const uint32_t position = state.position.load();
    if (next && !isChainEnd(next) && next->tick() + editor.songOffset < position) replace(window);
}

void paintOpenEventList(Canvas* canvas) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return;
    paintEventList(canvas, homeView().panels, editor);
}
