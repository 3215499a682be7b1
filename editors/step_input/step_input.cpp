/*
 * Runs step input from the timer while a track editor is open with step input on, consuming two
 * flags in the SequencerState: a rest request and a ready chord. Each flag is handled and then
 * cleared, the rest first when both are set in one tick. A rest grows the step multiplier while
 * keys are held, or restarts it at 1, and moves the step position on by one groove step. A ready
 * chord writes each held note at the chord position for multiplier groove steps, scrolls the grid
 * to it if needed, advances the position and restarts the multiplier at 1.
 */
#include "editors/step_input/step_input.h"

#include <algorithm>

#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_notes.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/system_texts.h"

namespace {

// A note is attempted only while at least this many free blocks remain.
constexpr uint32_t kNoteFreeBlocks = 3;
// The highest position a written note may end on, relative to the editor's song offset.
constexpr uint32_t kLastNoteOff = 0xFEC19;

void advanceStepPosition(Window* window, SequencerState& state) {
    const EventListEditor& editor = eventListEditor();
    const uint32_t last = editor.songOffset + kLastEditorPosition;
    // One groove step forward, capped at the editor's last position: with grooveStep 120, position
    // 960 becomes 1080 unless that lies past songOffset + kLastEditorPosition.
    state.stepPosition = std::min(state.stepPosition + uint32_t(programValues().timebase.grooveStep), last);
    Canvas* canvas = windowCanvas(window);
    drawEditorPosition(canvas, homeView().panels, editor);
    releaseCanvas(canvas);
}

void restRequest(Window* window, SequencerState& state) {
    uint16_t& multiplier = eventListEditor().stepMultiplier;
    // With no key held the multiplier restarts at 1; with keys held each rest adds one step to the
    // coming chord, 1 then 2 then 3.
    multiplier = state.stepHeldKeys < 1 ? 1 : uint16_t(multiplier + 1);
    advanceStepPosition(window, state);
}

void chordReady(Window* window, SequencerState& state) {
    EventListEditor& editor = eventListEditor();
    const uint32_t groove = uint32_t(programValues().timebase.grooveStep);
    // Made relative to the song offset, and 0 when the chord lies before it.
    const uint32_t position = state.stepChordPosition - std::min(state.stepChordPosition, editor.songOffset);
    // The last tick of the note: position 0, multiplier 2 and groove 120 give end 239, a length of
    // 239 passed below.
    const uint32_t end = std::min(position + editor.stepMultiplier * groove - 1, kLastNoteOff);
    // The count comes from shared state, so it is held to the chord array's size.
    const int size = std::clamp<int>(state.stepChordSize, 0, kStepChordSize);
    bool outOfMemory = false;
    // Returned from the lambda unchanged when no note is written, so the editor's current event
    // stays.
    EventRecord* current = editor.current;
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        for (int i = 0; i < size; ++i) {
            // The first failure stops the chord; notes already written stay in the chain.
            if (s.freeBlocks < kNoteFreeBlocks) {
                outOfMemory = true;
                break;
            }
            const EventRecord& key = s.stepChord[i];
            int blocks = 0;
            EventRecord* on = insertGridNote(s, editedChain(s, editor), key.status(), key.data1(), key.data2(), position,
                                             end - position, false, blocks);
            // The blocks are counted before the result is checked, so a partial insert is still
            // counted.
            countEditedBlocks(s, editor, blocks);
            if (!on) {
                outOfMemory = true;
                break;
            }
            current = on;
        }
        return current;
    });
    // The message is shown after the chain change is finished, not inside it.
    if (outOfMemory) messageBox(window, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconError);
    if (editor.grid) {
        GridState& grid = gridState();
        const GridGeometry g = gridGeometry(homeView().panels.units, grid);
        // The grid scrolls only when the note starts before or ends past the visible window.
        if (position < grid.windowStart || end >= windowEnd(g, grid)) grid.windowStart = gridWindowStart(state, position, grid.zoom);
        invalidate(window);
    }
    advanceStepPosition(window, state);
    // Reset after advancing, so the next chord starts at one step unless rests are requested.
    eventListEditor().stepMultiplier = 1;
}

}  // namespace

void stepInputTick(Window* window) {
    const EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    // Nothing is consumed unless a track editor is open with step input on; the flags then wait.
    if (!editor.open || editor.kind != EditorKind::track || !state.stepInput.load()) return;
    if (state.stepRestRequest.load()) {
        restRequest(window, state);
        // Cleared only after handling, so a flag set during handling waits for the next tick.
        state.stepRestRequest.store(int16_t(0));
    }
    if (state.stepChordReady.load()) {
        chordReady(window, state);
        state.stepChordReady.store(int16_t(0));
    }
}
