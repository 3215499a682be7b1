/*
 * Shows and plays back what the event list holds after a change. makeCurrentEvent sets the
 * cursor's event, refreshEventList places the list again and redrawRows draws its rows.
 * previewEvent sends a single event through the engine, shaped by the edited track's settings.
 */
#include "editors/event_list/event_list_refresh.h"

#include <algorithm>

#include "editors/event_list/event_list.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

void redrawRows(Window* window) {
    // The grid shows a change by drawing itself afresh.
    if (eventListEditor().grid) return invalidate(window);
    Canvas* canvas = windowCanvas(window);
    for (int row = 0; row < kEventRows; ++row) drawEventRow(canvas, homeView().panels, eventListEditor(), row);
    releaseCanvas(canvas);
}

void previewEvent(const EventRecord& event) {
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    const uint8_t status = event.status();
    // Only a track editor previews, and only channel messages other than note offs.
    if (editor.kind != EditorKind::track || status < 0x80 || status >= 0xF0 || isNoteOff(&event)) return;
    const TrackSlot& slot = trackSlot(state, editor.pattern, editor.track);
    // A track channel below 16 replaces the event's own channel.
    const uint8_t channel = slot.channel < 16 ? slot.channel : status & 0x0F;
    uint8_t data1 = event.data1(), data2 = event.data2();
    if ((status & 0xF0) == 0x90) {
        int pitch = data1 + slot.transpose;
        if (state.songMode && !state.noSongTranspose[slot.port & 1][channel]) {
            pitch += arrangementEntry(state, int(state.songEntry.load())).transpose;
        }
        data1 = uint8_t(std::clamp(pitch, 0, 127));
        // Example: velocity 100, compress 1 and track velocity 0 give 64 + (36 >> 1) = 82; the
        // shift is capped at 7.
        const int velocity = 64 + ((data2 - 64) >> std::min<int>(slot.compress, 7)) + slot.velocity;
        data2 = uint8_t(std::clamp(velocity, 1, 127));
    }
    postPreview(state, uint8_t((status & 0xF0) | channel), data1, data2, slot.port);
}


void refreshEventList(Window* window) {
    placeEventList(*programValues().state, eventListEditor());
    redrawRows(window);
}

void makeCurrentEvent(Window* window, EventRecord* event) {
    EventListEditor& editor = eventListEditor();
    setCurrentEvent(*programValues().state, editor, event);
    // Set before the refresh so the placement keeps the cursor on the event; null lets the cursor
    // go.
    editor.keepCurrent = event != nullptr;
    refreshEventList(window);
    // The repaint after a box over the list keeps the cursor on the event too.
    editor.keepCurrent = event != nullptr;
}
