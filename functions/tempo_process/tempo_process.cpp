/*
 * Scales or ramps the tempo events of the tempo track and works out how far a percentage may go. A
 * tempo is the first byte of a record with the tempo status; forEachTempo walks the chain to find
 * them, and setTempo clamps every new value into 25..250. Each change writes under an engine halt
 * and resynchronises once the halt has ended.
 */
#include "functions/tempo_process/tempo_process.h"

#include <algorithm>

#include "state/engine_lock.h"
#include "song/chain.h"
#include "transport/engine_control.h"

namespace {

template <typename Visit>
void forEachTempo(const SequencerState& state, Visit visit) {
    for (EventRecord* p = state.tempoTrack.firstEvent; p && !isChainEnd(p); p = nextEvent(state, p))
        if (p->status() == kStatusTempo) visit(p);
}

void setTempo(EventRecord* p, int64_t tempo) { p->bytes[0] = uint8_t(std::clamp<int64_t>(tempo, kSlowestTempo, kFastestTempo)); }

}  // namespace

PercentLimits tempoPercentLimits(const SequencerState& state) {
    int slowest = kFastestTempo;
    int fastest = kSlowestTempo;
    forEachTempo(state, [&](EventRecord* p) {
        // A damaged file may hold a tempo out of range, even 0, which no limit can divide by.
        const int tempo = std::clamp<int>(p->bytes[0], kSlowestTempo, kFastestTempo);
        slowest = std::min(slowest, tempo);
        fastest = std::max(fastest, tempo);
    });
    // Worked: slowest 50 gives (25 - 50) * 100 / 50 = -50, fastest 125 gives (250 - 125) * 100 /
    // 125 = 100. With no tempo events slowest stays 250 and fastest 25, giving -90 and 900.
    return {std::clamp((kSlowestTempo - slowest) * 100 / slowest, -99, 0),
            std::clamp((kFastestTempo - fastest) * 100 / fastest, 0, 999)};
}

void scaleTempos(SequencerState& state, int percent) {
    {
        EngineHalt halt(state);
        // Integer division truncates toward zero: 99 at -50 percent gives 99 + (-4950 / 100) = 99
        // - 49 = 50.
        forEachTempo(state, [&](EventRecord* p) { setTempo(p, p->bytes[0] + p->bytes[0] * percent / 100); });
    }
    resynchronise(state);
}

void rampTempos(SequencerState& state, const TempoRamp& ramp) {
    if (ramp.startPosition >= ramp.endPosition) return;
    const int64_t span = int64_t(ramp.endPosition - ramp.startPosition) * 1000;
    const int64_t rise = ramp.endTempo - ramp.startTempo;
    // Ticks (times 1000) per step of one beat per minute; 0 for a flat ramp.
    const int64_t ticksPerStep = rise == 0 ? 0 : span / rise;
    {
        EngineHalt halt(state);
        forEachTempo(state, [&](EventRecord* p) {
            if (p->tick() < ramp.startPosition || p->tick() >= ramp.endPosition) return;
            const int64_t offset = int64_t(p->tick() - ramp.startPosition) * 1000;
            // Worked with the defaults: 3072..6144 from 100 to 120 gives ticksPerStep 3072000 / 20
            // = 153600; an event at 4608 has offset 1536000, so its tempo becomes 100 + 10 = 110.
            setTempo(p, ramp.startTempo + (ticksPerStep == 0 ? 0 : offset / ticksPerStep));
        });
    }
    resynchronise(state);
}
