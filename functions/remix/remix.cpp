/*
 * Splits one track into several tracks of the same pattern, by pitch or by channel. Targets are
 * free tracks taken from a snapshot of which tracks hold data. The whole source is copied to a
 * target and only matching events are kept there; the same events are then deleted from the
 * source. Both paths restore the current pattern and track and return a RemixOutcome that
 * remixMessage turns into text.
 */
#include "functions/remix/remix.h"

#include <bitset>
#include <cstdio>
#include <cstring>

#include "state/engine_lock.h"
#include "functions/delete_events/delete_events.h"
#include "functions/track_copy/track_copy.h"
#include "song/chain.h"
#include "song/name_tables.h"
#include "song/song_structure.h"

namespace {

constexpr char kSourceDeleted[] = "Source track deleted!";
constexpr char kTooManyPitches[] = "Not enough tracks for all\ndifferent pitches to be extracted!";
constexpr char kSpecialsLeft[] = "Only special events left on source track!";
constexpr char kOutOfTracks[] = "Out of tracks!\nNot all channels could be remixed!";

using TracksHoldingData = std::bitset<kTracksPerPattern>;

TracksHoldingData tracksHoldingData(SequencerState& state, int pattern) {
    TracksHoldingData held;
    for (int t = 0; t < kTracksPerPattern; ++t) held[size_t(t)] = trackSlot(state, pattern, t).hasData != 0;
    return held;
}

bool enoughMemory(const SequencerState& state, const TrackSlot& source) {
    // Requires three times the source's blocks plus 34 free: a source of 10 blocks needs 64.
    return state.freeBlocks >= 3u * source.blockCount + 34u;
}

bool isEmptyChain(const TrackSlot& slot) { return !slot.hasData || !slot.firstEvent || isChainEnd(slot.firstEvent); }

// The source cleared when nothing is left on it.
bool clearIfEmpty(SequencerState& state, int pattern, int track) {
    // Clears a slot only if it has no data, no first event, or only a chain end, and does so under
    // a halt.
    if (!isEmptyChain(trackSlot(state, pattern, track))) return false;
    EngineHalt halt(state);
    clearTrack(state, pattern, track);
    return true;
}

// A copy of the whole source on track `to`, then only what meets the condition kept there.
bool extractTo(SequencerState& state, int pattern, int source, int to, const EventCondition& condition) {
    return copyWholeTrack(state, {pattern, source}, {pattern, to}) &&
           deleteOrKeep(state, condition, true, 0, kLastTick, pattern, to);
}

}  // namespace

RemixOutcome remixByNote(SequencerState& state, int pattern, int track) {
    TrackSlot& source = trackSlot(state, pattern, track);
    if (!enoughMemory(state, source)) return RemixOutcome::notEnoughMemory;
    const TracksHoldingData held = tracksHoldingData(state, pattern);
    std::bitset<128> pitches;
    // The hasData check keeps the walk off the chain of an empty slot.
    for (EventRecord* p = source.firstEvent; source.hasData && !isChainEnd(p); p = nextEvent(state, p))
        if (isNoteOn(p)) pitches[p->data1()] = true;
    size_t left = pitches.count();
    int pitch = 0;
    // The snapshot is not refreshed, but t only grows, so a track filled here is never revisited.
    // Pitches are taken in ascending order, and left > 0 guarantees that the search below finds
    // one.
    for (int t = 0; t < kTracksPerPattern && left > 0; ++t) {
        if (held[size_t(t)]) continue;
        while (!pitches[size_t(pitch)]) ++pitch;
        // Notes of the pitch and every channel message whose first byte is that number.
        EventCondition condition;
        condition.type = kTypeNote;
        condition.statusHigh = 0xEF;
        condition.data1From = condition.data1To = pitch;
        if (!extractTo(state, pattern, track, t, condition)) return RemixOutcome::notEnoughMemory;
        TrackSlot& slot = trackSlot(state, pattern, t);
        // Writes the pitch's four-character note text into the name at offset 6.
        std::memcpy(slot.name + 6, noteText(pitch).c_str(), 4);
        state.currentTrack = int16_t(t);
        // Deleting the same condition from the source removes what this track now holds.
        if (!deleteOrKeep(state, condition, false, 0, kLastTick, pattern, track)) return RemixOutcome::notEnoughMemory;
        ++pitch;
        --left;
    }
    const bool deleted = clearIfEmpty(state, pattern, track);
    state.currentTrack = int16_t(track);
    state.currentPattern = int16_t(pattern);
    // Running out of tracks takes precedence over a deleted source.
    if (left > 0) return RemixOutcome::outOfTracks;
    return deleted ? RemixOutcome::sourceDeleted : RemixOutcome::done;
}

RemixOutcome remixByChannel(SequencerState& state, int pattern, int track) {
    TrackSlot& source = trackSlot(state, pattern, track);
    if (!enoughMemory(state, source)) return RemixOutcome::notEnoughMemory;
    TracksHoldingData held = tracksHoldingData(state, pattern);
    EventCondition condition;
    condition.type = kTypeAllChanEvents;
    int t = 0;
    int channel = 0;
    // Stops after channel 16 or when no free track is left; channel then counts the channels
    // handled.
    while (t < kTracksPerPattern && channel < 16) {
        if (held[size_t(t)]) {
            ++t;
            continue;
        }
        condition.channelFrom = condition.channelTo = channel;
        if (!extractTo(state, pattern, track, t, condition)) return RemixOutcome::notEnoughMemory;
        // An extraction that comes out empty is cleared, and its track is reused for the next
        // channel. A filled one is marked held and named.
        if (!clearIfEmpty(state, pattern, t)) {
            TrackSlot& slot = trackSlot(state, pattern, t);
            held[size_t(t)] = true;
            slot.channel = uint8_t(channel);
            char number[3];
            // Formats channel + 1 in two places, right-aligned: channel 0 gives " 1" and channel 9
            // gives "10". Only those two characters go into the name at offset 8.
            std::snprintf(number, sizeof number, "%2d", channel + 1);
            std::memcpy(slot.name + 8, number, 2);
            state.currentTrack = int16_t(t);
            ++t;
        }
        ++channel;
    }
    // Deletes from the source only the channels handled, 0 through channel - 1.
    condition.channelFrom = 0;
    condition.channelTo = channel - 1;
    if (!deleteOrKeep(state, condition, false, 0, kLastTick, pattern, track)) return RemixOutcome::notEnoughMemory;
    RemixOutcome outcome = RemixOutcome::outOfTracks;
    // When all 16 channels were handled, an empty source is cleared. Otherwise the source keeps
    // what matched no channel and is renamed as special.
    if (channel == 16) {
        outcome = RemixOutcome::sourceDeleted;
        if (!clearIfEmpty(state, pattern, track)) {
            std::memcpy(source.name, kSpecialName, sizeof kSpecialName - 1);
            outcome = RemixOutcome::specialsLeft;
        }
    }
    state.currentTrack = int16_t(track);
    state.currentPattern = int16_t(pattern);
    return outcome;
}

// Maps an outcome to its message, or null for done. The outOfTracks wording depends on the kind of
// remix.
const char* remixMessage(RemixOutcome outcome, bool byNote) {
    switch (outcome) {
        case RemixOutcome::notEnoughMemory: return kNotEnoughMemoryText;
        case RemixOutcome::done: return nullptr;
        case RemixOutcome::sourceDeleted: return kSourceDeleted;
        case RemixOutcome::outOfTracks: return byNote ? kTooManyPitches : kOutOfTracks;
        case RemixOutcome::specialsLeft: return kSpecialsLeft;
    }
    return nullptr;
}
