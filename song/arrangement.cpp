/*
 * Maps song ticks to arrangement entries and pattern positions, and moves every player of the
 * engine to a chosen position. locateSong rebinds each entry to its pattern and positions the
 * parallel entry's tracks and the current pattern's tracks with positionTracks. It takes the
 * signature and tempo from conductorAt and writes the new position into the state. storeCycleStart
 * does the same for the cycle-start copies the engine restores at each jump back, and
 * forgetCycleEvent clears saved places that a chain change would leave stale.
 */
#include "song/arrangement.h"

#include <algorithm>

#include "song/chain.h"
#include "song/song_structure.h"
#include "song/timebase.h"

namespace {

constexpr int kLastEntry = kUserEntries - 1;

const ArrangementEntry& entryOf(const SequencerState& state, int entry) {
    return state.arrangementTable[entry];
}

// The last signature record at or before t (its first when t lies before all of them).
EventRecord* signatureRecordAt(const SequencerState& state, uint32_t t) {
    EventRecord* first = state.activeSignature.firstEvent;
    // Null when there are no signature records; conductorAt then counts beats from kBarOne.
    if (!first) return nullptr;
    EventRecord* last = findLastAtOrBefore(state, first, t);
    return last ? last : first;
}

}  // namespace

// An entry starts at the end of the one before it, so the ends are cumulative song ticks.
uint32_t entryStart(const SequencerState& state, int entry) { return entryOf(state, entry - 1).end; }

// Skips entries that end at or before t, stopping at the last entry. If the next entry's upbeat
// reaches back past t, t counts as that next entry. Example: entry 0 ends at 4000, entry 1 has an
// upbeat of 500, t is 3700; 4000 - 3700 = 300 < 500, so the result is 1.
int entryAt(const SequencerState& state, uint32_t t) {
    int i = 0;
    while (i < kLastEntry && entryOf(state, i).end <= t) ++i;
    if (i < kLastEntry && entryOf(state, i + 1).upbeat > entryOf(state, i).end - t) ++i;
    return i;
}

// For entry 0 the start is already bar 1, so t is returned unchanged; later entries shift t so
// that the entry's start lands on kBarOne.
uint32_t patternTime(const SequencerState& state, uint32_t t, int entry) {
    if (entry < 1) return t;
    return t - entryStart(state, entry) + kBarOne;
}

// Example: bar 1920 and upbeat 500 give a pickup of 1920, so a start of 7680 lands at 5760; a
// pickup larger than the start gives 0.
uint32_t songStart(const SequencerState& state, int entry) {
    if (!state.songMode) return kBarOne;
    const uint32_t start = entryStart(state, entry);
    const uint32_t bar = uint32_t(barLength(signatureAt(state, start == 0 ? 0 : start - 1)));
    const uint32_t upbeat = entryOf(state, entry).upbeat;
    const uint32_t pickup = (upbeat + bar - 1) / bar * bar;
    return start > pickup ? start - pickup : 0;
}

ConductorPosition conductorAt(const SequencerState& state, uint32_t t) {
    ConductorPosition at{};
    EventRecord* record = signatureRecordAt(state, t);
    const Signature signature = signatureAt(state, t);
    at.ticksPerBeat = int16_t(beatLength(signature));
    at.beatsPerBar = int16_t(signature.numerator);
    const int32_t bar = barLength(signature);
    // d is the distance from the signature record, or from bar 1. A negative d, when t lies before
    // the first record, is folded into one bar so that the beat values stay non-negative. Example:
    // bar 1920 and d -480 give 1440.
    int32_t d = int32_t(t) - int32_t(record ? record->tick() : kBarOne);
    if (d < 0) d = bar + d % bar;
    at.beatInBar = int16_t((d / at.ticksPerBeat) % at.beatsPerBar);
    at.tickInBeat = int16_t(d % at.ticksPerBeat);
    // The record at or before t is in force; the engine goes on with the next one.
    at.signatureEvent = record && record->tick() <= t && !isChainEnd(record) ? nextEvent(state, record) : record;
    at.tempo = int16_t(tempoAt(state, t));
    // tempoEvent stays null when there are no tempo records.
    if (state.tempoTrack.firstEvent) at.tempoEvent = findFirstAtOrAfter(state, state.tempoTrack.firstEvent, t);
    return at;
}

// Empty slots are placed at t and keep their play record. Other slots are shifted back by the
// slot's delay, and findPlayPosition may clamp the position or fold it into the loop; that
// adjusted value is what lands in positions.
void positionTracks(const SequencerState& state, Pattern& pattern, uint32_t t, uint32_t* positions,
                    EventRecord** events) {
    for (int i = 0; i < kTracksPerPattern; ++i) {
        TrackSlot& slot = pattern.track[i];
        if (!slot.hasData || !slot.firstEvent) {
            positions[i] = t;
            if (events) events[i] = slot.playEvent;
            continue;
        }
        int32_t position = int32_t(t) - slot.delay;
        EventRecord* record = findPlayPosition(state, slot.firstEvent, position, slot.loopEnd);
        positions[i] = uint32_t(position);
        if (events)
            events[i] = record;
        else
            slot.playEvent = record;
    }
}

// Acts only when the changed pattern is the one the cycle start saved, as the main entry (index 0)
// or the parallel entry (index 1).
void forgetCycleEvent(SequencerState& state, int pattern, int track) {
    const Pattern* changed = &state.patternTable[pattern];
    if (state.cycleEntry[0] && state.cycleEntry[0]->pattern == changed) state.cycleTrackEvent[track] = nullptr;
    if (state.cycleEntry[1] && state.cycleEntry[1]->pattern == changed) state.cycleParallelEvent[track] = nullptr;
}

void storeCycleStart(SequencerState& state) {
    // The left locator is capped at kNoLoop.
    const uint32_t left = std::min<uint32_t>(state.leftLocator.load(), kNoLoop);
    int entry = state.songEntry.load();
    uint32_t local = left;
    Pattern* pattern = &state.patternTable[state.currentPattern];
    // In song mode the entry and pattern come from the left locator. Otherwise the playing entry
    // is used, falling back to the current pattern when that entry has none.
    if (state.songMode) {
        entry = entryAt(state, left);
        local = patternTime(state, left, entry);
        pattern = arrangementEntry(state, entry).pattern;
        ArrangementEntry& parallel = arrangementEntry(state, kParallelEntry);
        positionTracks(state, *parallel.pattern, left, state.cycleParallelPosition, state.cycleParallelEvent);
        state.cycleEntry[1] = &parallel;
    } else if (state.playEntry[0]) {
        entry = state.playEntry[0]->slotIndex;
        pattern = state.playEntry[0]->pattern ? state.playEntry[0]->pattern : pattern;
    }
    positionTracks(state, *pattern, local, state.cycleTrackPosition, state.cycleTrackEvent);
    state.cycleEntry[0] = &arrangementEntry(state, entry);

    const ConductorPosition at = conductorAt(state, left);
    ConductorHeader& signature = state.activeSignature;
    signature.cycleEvent = at.signatureEvent;
    signature.cycleTicksPerBeat = at.ticksPerBeat;
    signature.cycleBeatsPerBar = at.beatsPerBar;
    signature.cycleBeatInBar = at.beatInBar;
    signature.cycleTickInBeat = at.tickInBeat;
    // The tempo is saved only while the tempo track is on.
    if (state.tempoTrackOn) {
        state.tempoTrack.cycleEvent = at.tempoEvent;
        state.tempoTrack.cycleTempo = at.tempo;
    }
}

uint32_t locateSong(SequencerState& state, uint32_t t) {
    t = std::min<uint32_t>(t, kNoLoop);
    int entry = state.songEntry.load();
    uint32_t local = t;
    Pattern* pattern = &state.patternTable[state.currentPattern];
    if (state.songMode) {
        // Rebinds every entry's pattern from its number; the modulo keeps an out-of-range number
        // inside the pattern table.
        for (int i = 0; i < kUserEntries; ++i) {
            ArrangementEntry& e = arrangementEntry(state, i);
            e.pattern = &state.patternTable[e.patternNumber % kUserPatterns];
        }
        ArrangementEntry& parallel = arrangementEntry(state, kParallelEntry);
        state.playEntry[1] = &parallel;
        positionTracks(state, *parallel.pattern, t, state.trackPosition[1], nullptr);
        entry = entryAt(state, t);
        local = patternTime(state, t, entry);
        pattern = arrangementEntry(state, entry).pattern;
    }
    positionTracks(state, *pattern, local, state.trackPosition[0], nullptr);
    const ConductorPosition at = conductorAt(state, t);
    state.activeSignature.playEvent = at.signatureEvent;
    state.ticksPerBeat = at.ticksPerBeat;
    state.beatsPerBar = at.beatsPerBar;
    state.beatInBar = at.beatInBar;
    state.tickInBeat = at.tickInBeat;
    if (state.tempoTrackOn && state.tempoTrack.firstEvent) {
        state.tempoTrack.playEvent = at.tempoEvent;
        state.currentTempo.store(at.tempo);
        // engineSpeed receives the tempo times 100, so the per-tick increment follows the new
        // tempo.
        state.tempoIncrement.store(engineSpeed(at.tempo * 100));
    }
    ArrangementEntry& playing = arrangementEntry(state, entry);
    playing.pattern = pattern;
    state.playEntry[0] = &playing;
    state.playEntry[2] = &arrangementEntry(state, kTakeEntry);
    state.targetPosition = t;
    state.position.store(t);
    // The accumulator counts kAccumulatorUnit per tick, so it restarts exactly at t.
    state.positionAccumulator = t * kAccumulatorUnit;
    // The pattern's number is its index in patternTable, found by pointer difference.
    const int number = int(pattern - state.patternTable);
    state.songEntry.store(uint8_t(entry));
    state.songPatternWord.store(int16_t(number));
    state.songPattern.store(uint8_t(number));
    // The chains may have changed since the cycle start was stored.
    if (state.cycleOn.load()) storeCycleStart(state);
    return t;
}
