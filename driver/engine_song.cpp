/*
 * Steps song playback through an array of arrangement entries: songAdvance waits for the position
 * to reach the current entry's end, releases its notes and moves to the next entry. There it
 * either stops the song or publishes the entry and seeks each track with data to its start via
 * seekTrack.
 */
#include "driver/engine.h"
#include "song/chain.h"
#include "song/timebase.h"

namespace {

constexpr int kLastRegularEntry = 31;

// Below the last regular slot, an entry ends early by the next array element's upbeat, so that
// upbeat plays in its place.
uint32_t entryEnd(const ArrangementEntry& entry) {
    if (entry.slotIndex >= kLastRegularEntry) return entry.end;
    return entry.end - (&entry + 1)->upbeat;
}

void showEntry(SequencerState& state, const ArrangementEntry& entry) {
    state.songPattern.store(entry.patternNumber);
    state.songPatternWord.store(int16_t(int8_t(entry.patternNumber)));
    state.songEntry.store(entry.slotIndex);
}

}  // namespace

// Finds the first event at or after tick t: skips whole blocks while their first record is
// earlier, then walks single events from the last such block.
void seekTrack(const SequencerState& state, TrackSlot& slot, uint32_t t) {
    EventRecord* first = slot.firstEvent;
    if (!first) return;
    // Whole blocks first, by the tick of their first record.
    EventRecord* last = nullptr;
    for (EventRecord* r = first; r->status() != kStatusEndOfTrack && r->status() != kStatusForwardLink && r->tick() < t;
         r = nextBlockStart(state, r))
        last = r;
    EventRecord* p = last ? last : first;
    while (!isChainEnd(p) && p->tick() < t) p = nextEvent(state, p);
    slot.playEvent = p;
}

bool songAdvance(SequencerState& state, MidiStamp stamp) {
    ArrangementEntry* entry = state.playEntry[0];
    if (!entry) return true;
    state.songTranspose = entry->transpose;
    if (state.position.load() != entryEnd(*entry) || entry->slotIndex >= kLastRegularEntry) return true;

    for (int i = 0; i < kTracksPerPattern; ++i)
        if (entry->pattern && entry->pattern->track[i].hasData) releaseTrackNotes(state, stamp, 0, i);
    ++entry;
    state.playEntry[0] = entry;
    if (entry->stop) {
        state.songPattern.store(entry->patternNumber);
        state.songEntry.store(entry->slotIndex);
        state.stopped.store(int16_t(1));
        state.releaseAllRequest.store(uint8_t(1));
        state.songEnded.store(uint8_t(1));
        return false;
    }
    showEntry(state, *entry);
    state.songTranspose = entry->transpose;
    if (!entry->pattern) return true;
    // E.g. upbeat 48 and delay 10 start a track at kBarOne - 58, clamped at 0.
    const int32_t start = int32_t(kBarOne) - entry->upbeat;
    for (int i = 0; i < kTracksPerPattern; ++i) {
        TrackSlot& slot = entry->pattern->track[i];
        if (!slot.hasData) continue;
        const int32_t t = start - slot.delay;
        const uint32_t position = uint32_t(t < 0 ? 0 : t);
        seekTrack(state, slot, position);
        state.trackPosition[0][i] = position;
    }
    return true;
}
