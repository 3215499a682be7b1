/*
 * Moves a whole track in time. The amount is clamped to the tick range and every event tick is
 * shifted while the engine is halted. A running engine is then asked to release and resynchronise
 * the track.
 */
#include "functions/push_track/push_track.h"

#include <algorithm>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

int32_t pushTrack(SequencerState& state, int32_t amount, int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    EventRecord* const first = slot.firstEvent;
    if (!slot.hasData || !first || isChainEnd(first)) return 0;
    const int32_t firstTick = int32_t(first->tick());
    const int32_t lastTick = int32_t(prevEvent(state, findChainEnd(state, first))->tick());
    // With the first event at 200 and an amount of -500, the amount becomes -200 and the track
    // starts at 0.
    amount = std::clamp(amount, -firstTick, int32_t(kLastTick) - lastTick);
    if (amount == 0) return 0;
    // Read before the halt, so it reflects the engine as the call found it.
    const bool running = engineRunning(state);
    {
        EngineHalt halt(state);
        for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p))
            p->setTick(uint32_t(int32_t(p->tick()) + amount));
    }
    // A stopped engine has nothing sounding and places every track afresh when it starts.
    if (!running) return amount;
    requestTrackRelease(state, pattern, track);
    resynchronise(state);
    return amount;
}
