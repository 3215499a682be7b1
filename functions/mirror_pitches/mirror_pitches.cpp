#include "functions/mirror_pitches/mirror_pitches.h"

#include <algorithm>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

void mirrorPitches(SequencerState& state, int pattern, int track, const MirrorSettings& settings) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return;
    {
        EngineHalt halt(state);
        const NotePairs pairs(state, slot.firstEvent);
        for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
            if (!isNoteOn(p)) continue;
            if (settings.exclude && (p->status() & 0x0F) == settings.excludedChannel) continue;
            const uint8_t pitch = uint8_t(std::clamp(2 * settings.note - p->data1(), 0, 127));
            p->setData1(pitch);
            if (const NoteOffSearch off = pairs.find(p); off.found) off.position->setData1(pitch);
        }
        // Notes of new keys may end where other notes of them begin.
        orderNoteOffs(state, slot.firstEvent);
    }
    // After the change: the engine silences what it sounded under the old pitches, also a
    // note it started while the change waited for it.
    requestTrackRelease(state, pattern, track);
    resynchronise(state);
}
