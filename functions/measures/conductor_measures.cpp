/*
 * Insert and Delete Measures for the tempo and signature tracks, whose ticks are song ticks. The
 * tempo track moves by exactly the stretch's length. The signature track moves by whole bars of
 * the signature in force, so it can end up off from the stretch; it then reports timeShift. Every
 * tick change runs under an EngineHalt.
 */
#include <algorithm>

#include "state/engine_lock.h"
#include "functions/measures/measures.h"
#include "song/chain.h"
#include "song/timebase.h"

namespace {

// The tick of the event just before the chain end, which is the track's last event; 0 for a null
// or empty chain.
uint32_t lastTickOf(const SequencerState& state, EventRecord* first) {
    if (!first || isChainEnd(first)) return 0;
    return prevEvent(state, findChainEnd(state, first))->tick();
}

void removeBetween(SequencerState& state, ConductorHeader& header, uint32_t from, uint32_t to) {
    // removeEvents returns how many blocks it released, and the header's count drops by that
    // number.
    const int released = removeEvents(state, header.firstEvent,
                                      [from, to](EventRecord* p) { return p->tick() >= from && p->tick() < to; });
    header.blockCount = uint16_t(header.blockCount - released);
}

// The signature event in force at t: the last at or before it, or the first of the track.
EventRecord* inForce(const SequencerState& state, EventRecord* first, uint32_t t) {
    return findLastAtOrBefore(state, first, t);
}

int barLengthOf(const EventRecord* signature) { return barLength(signatureOf(*signature)); }

// Counts bars by stepping d through the bar length in force at each d, so the bar count can end
// past `to`. For example, from 0 to 3000 with 1920-tick bars gives d = 1920, then 3840, so 2 bars.
// The shift uses only the bar length in force at `from`: 2 × 1920 = 3840. Only events after that
// signature move; the signature itself stays.
MeasuresResult insertSignatureBars(SequencerState& state, EventRecord* first, uint32_t from, uint32_t to) {
    uint32_t d = from;
    uint32_t bars = 0;
    while (d < to) {
        d += uint32_t(barLengthOf(inForce(state, first, d)));
        ++bars;
    }
    EventRecord* const s = inForce(state, first, from);
    const uint32_t shift = bars * uint32_t(barLengthOf(s));
    // Whole bars can be longer than the stretch; they too must stay within the last tick.
    if (lastTickOf(state, first) + std::max(to - from, shift) > kLastTick) return MeasuresResult::tooManyMeasures;
    {
        EngineHalt halt(state);
        for (EventRecord* p = nextEvent(state, s); !isChainEnd(p); p = nextEvent(state, p)) p->setTick(p->tick() + shift);
    }
    // d equals to only when the stretch was a whole number of bars; otherwise the move made is
    // reported as a time shift.
    return d == to ? MeasuresResult::done : MeasuresResult::timeShift;
}

// Each pass cuts one bar of the signature in force at `from`. Later signatures move earlier by
// that bar but never before it. A later one landing on its tick replaces it, so the bar length can
// change between passes. The loop stops when the stretch is used up or no later signature is left.
MeasuresResult deleteSignatureBars(SequencerState& state, ConductorHeader& header, uint32_t from, uint32_t to) {
    EventRecord* const first = header.firstEvent;
    int64_t end = to;
    bool later = true;
    EngineHalt halt(state);
    while (later && int64_t(from) < end) {
        EventRecord* s = inForce(state, first, from);
        const uint32_t bar = uint32_t(barLengthOf(s));
        EventRecord* next = nextEvent(state, s);
        later = !isChainEnd(next);
        if (later) {
            // No later signature moves before the one in force: it takes its place instead.
            for (EventRecord* p = next; !isChainEnd(p); p = nextEvent(state, p))
                p->setTick(uint32_t(std::max<int64_t>(int64_t(p->tick()) - bar, s->tick())));
            if (next->tick() == s->tick() && deleteEvent(state, s)) {
                --header.blockCount;
                // The active signature is a copy of one of the signature headers.
                if (state.activeSignature.firstEvent == first) state.activeSignature.blockCount = header.blockCount;
            }
        }
        // For example, from 0 to 1920 with 1920-tick bars: end goes 1920 → 0, which is not below
        // from, so the result is done.
        end -= bar;
    }
    // end drops below from only when the last bar cut reached past `to`.
    return end < int64_t(from) ? MeasuresResult::timeShift : MeasuresResult::done;
}

}  // namespace

MeasuresResult tempoMeasures(SequencerState& state, uint32_t from, uint32_t to, bool remove) {
    ConductorHeader& header = state.tempoTrack;
    if (to <= from || !header.firstEvent) return MeasuresResult::done;
    const uint32_t length = to - from;
    // An empty chain cannot be pushed past kLastTick, so only a non-empty one is checked.
    if (!remove && !isChainEnd(header.firstEvent) && lastTickOf(state, header.firstEvent) + length > kLastTick)
        return MeasuresResult::tooManyMeasures;
    EngineHalt halt(state);
    // After the events of the stretch are removed, every event from `from` on is at or after `to`,
    // so subtracting length cannot go below `from`.
    if (remove) removeBetween(state, header, from, to);
    for (EventRecord* p = findFirstAtOrAfter(state, header.firstEvent, from); !isChainEnd(p); p = nextEvent(state, p))
        p->setTick(remove ? p->tick() - length : p->tick() + length);
    return MeasuresResult::done;
}

MeasuresResult signatureMeasures(SequencerState& state, uint32_t from, uint32_t to, bool remove) {
    ConductorHeader& header = state.signatureTrack;
    // A missing or empty signature chain leaves nothing to move.
    if (to <= from || !header.firstEvent || isChainEnd(header.firstEvent)) return MeasuresResult::done;
    return remove ? deleteSignatureBars(state, header, from, to) : insertSignatureBars(state, header.firstEvent, from, to);
}
