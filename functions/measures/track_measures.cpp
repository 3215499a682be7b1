/*
 * Insert and Delete Measures for a pattern's MIDI tracks. The whole scope is checked for memory
 * and range before any track changes. Each track in scope then loses its events of the stretch on
 * deletion. Its notes across `from` are shortened, and later events move under an EngineHalt. Each
 * changed track is released in the engine, and the engine is resynchronised once at the end.
 */
#include <algorithm>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "functions/delete_events/delete_events.h"
#include "functions/measures/measures.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// Free blocks needed beyond the largest track's own count.
constexpr uint32_t kRebuildReserve = 3;

bool inScope(const SequencerState& state, int pattern, int t, int track) {
    const TrackSlot& slot = state.patternTable[pattern].track[t];
    // In scope when chosen by track (or all tracks) and the slot holds data with an event chain.
    return (track == kAllMidiTracks || t == track) && slot.hasData && slot.firstEvent;
}

// Notes from before `from` end one tick before it; then everything from `from` on moves by
// delta, and on deletion what is left of the stretch lands on `from`.
void moveAfter(SequencerState& state, EventRecord* first, uint32_t from, uint32_t to, bool remove) {
    const NotePairs pairs(state, first);
    // Only events before `from` are scanned. With from = 0 none are, so from − 1 cannot underflow.
    for (EventRecord* p = first; !isChainEnd(p) && p->tick() < from; p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch off = pairs.find(p);
        if (off.found && off.position->tick() >= from) off.position->setTick(from - 1);
    }
    // Shortened note-offs can move before other events, so the chain is sorted before the shift.
    sortChain(state, first);
    const uint32_t length = to - from;
    for (EventRecord* p = findFirstAtOrAfter(state, first, from); !isChainEnd(p); p = nextEvent(state, p)) {
        if (!remove) p->setTick(p->tick() + length);
        else p->setTick(p->tick() >= to ? p->tick() - length : from);
    }
}

}  // namespace

const char* measuresMessage(MeasuresResult result) {
    switch (result) {
        case MeasuresResult::done: return nullptr;
        case MeasuresResult::notEnoughMemory: return kNotEnoughMemoryText;
        case MeasuresResult::tooManyMeasures: return kTooManyMeasuresMessage;
        case MeasuresResult::timeShift: return kTimeShiftMessage;
    }
    return nullptr;
}

// Only tracks in scope count. Memory is compared against the largest single track plus the
// reserve, not the sum, and lastTick is the latest last event among them.
MeasuresResult trackMeasuresRefusal(const SequencerState& state, uint32_t from, uint32_t to, bool remove, int pattern,
                                    int track) {
    uint32_t largestBlocks = 0;
    uint32_t lastTick = 0;
    for (int t = 0; t < kTracksPerPattern; ++t) {
        if (!inScope(state, pattern, t, track)) continue;
        const TrackSlot& slot = state.patternTable[pattern].track[t];
        largestBlocks = std::max<uint32_t>(largestBlocks, slot.blockCount);
        if (!isChainEnd(slot.firstEvent))
            lastTick = std::max(lastTick, prevEvent(state, findChainEnd(state, slot.firstEvent))->tick());
    }
    if (state.freeBlocks < largestBlocks + kRebuildReserve) return MeasuresResult::notEnoughMemory;
    // For example, a last event at 0xFE000 and a stretch of 0x2000 pass kLastTick when it is
    // 0xFF000, so the change is refused.
    if (!remove && lastTick + (to - from) > kLastTick) return MeasuresResult::tooManyMeasures;
    return MeasuresResult::done;
}

MeasuresResult trackMeasures(SequencerState& state, uint32_t from, uint32_t to, bool remove, int pattern, int track) {
    // An empty or reversed stretch changes nothing and skips the checks.
    if (to <= from) return MeasuresResult::done;
    const MeasuresResult refusal = trackMeasuresRefusal(state, from, to, remove, pattern, track);
    if (refusal != MeasuresResult::done) return refusal;
    for (int t = 0; t < kTracksPerPattern; ++t) {
        if (!inScope(state, pattern, t, track)) continue;
        // The memory checked above covers the rebuild of every track, the largest included.
        if (remove) deleteInRange(state, extractCondition(), from, to, pattern, t);
        // The slot is read again after the deletion, and a track without data or events is
        // skipped.
        TrackSlot& slot = trackSlot(state, pattern, t);
        if (!slot.hasData || !slot.firstEvent) continue;
        {
            EngineHalt halt(state);
            moveAfter(state, slot.firstEvent, from, to, remove);
        }
        requestTrackRelease(state, pattern, t);
    }
    resynchronise(state);
    return MeasuresResult::done;
}
