/*
 * Splits a song-mode recording over the arrangement entries it was played through. placeInEntries
 * walks the take's chain and gives each event to the entry its song tick falls in, never one
 * before the first. It cuts a note held over its entry's sounding end and moves the events of
 * later entries into those entries' patterns through addToTrack, or back into the take when there
 * is no room. For a replacing take, replaceInEntries first erases the span each later entry
 * covered; soundingEnd sets the entry bounds both use.
 */
#include "transport/record_entries.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "song/arrangement.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "transport/record_takes.h"

namespace {

// The first song tick that sounds in a later entry: the entry's end, or earlier by the next
// entry's upbeat (as entryAt counts it).
uint32_t soundingEnd(SequencerState& state, int entry) {
    const uint32_t end = arrangementEntry(state, entry).end;
    // The last user entry has no next entry, so no upbeat shortens it.
    if (entry >= kUserEntries - 1) return end;
    const uint32_t upbeat = arrangementEntry(state, entry + 1).upbeat;
    // Example: end 1000 and a next upbeat of 100 give 901; an upbeat of 0 or one larger than the
    // end leaves 1000.
    return upbeat == 0 || end < upbeat ? end : end - upbeat + 1;
}

// Records of the event at p, the first given the tick.
void copyEvent(SequencerState& state, EventRecord* p, uint32_t tick, std::vector<EventRecord>& into) {
    const int length = eventLength(state, p);
    EventRecord* r = p;
    for (int i = 0; i < length; ++i, r = nextSlot(state, r)) {
        into.push_back(*r);
        // Only the first record gets the new tick; the records that follow, reached by nextSlot,
        // are copied as they are.
        if (i == 0) into.back().setTick(tick);
    }
}

// Adds sorted records to a track of another pattern; false when the pool had no room.
bool addToTrack(SequencerState& state, int pattern, int track, const TrackSlot& recorded,
                const std::vector<EventRecord>& records) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (slot.hasData && slot.firstEvent) {
        const int taken = insertRecords(state, findChainEnd(state, slot.firstEvent), records);
        if (taken < 0) return false;
        slot.blockCount = uint16_t(slot.blockCount + taken);
        // The appended records sit at the chain's end, so the chain is sorted, and playEvent goes
        // back to its first event.
        sortChain(state, slot.firstEvent);
        slot.playEvent = slot.firstEvent;
        return true;
    }
    EventRecord* w = beginChain(state);
    for (const EventRecord& r : records) w = appendRecord(state, w, r);
    // If the pool cannot end the new chain, this returns false before anything is stored.
    if (!endChain(state, w)) return false;
    storeChain(state, pattern, track, detachChain(state));
    sortChain(state, slot.firstEvent);
    // Name, channel and port are copied only into a track that was empty.
    std::memcpy(slot.name, recorded.name, sizeof slot.name);
    slot.channel = recorded.channel;
    slot.port = recorded.port;
    return true;
}

}  // namespace

bool placeInEntries(SequencerState& state, TrackSlot& take, int pattern, int track, int32_t offset) {
    if (!take.hasData || !take.firstEvent) return true;
    // The first entry is the one holding the take's bar one, at song tick offset plus kBarOne,
    // clamped at 0.
    const int first = entryAt(state, uint32_t(std::max<int64_t>(int64_t(offset) + kBarOne, 0)));
    const NotePairs pairs(state, take.firstEvent);
    std::unordered_map<const EventRecord*, int> entryOfOff;  // a note-off goes with its note
    std::unordered_map<const EventRecord*, uint32_t> cutOff;  // song tick of an off moved back
    std::map<int, std::vector<EventRecord>> moves;            // by entry, pattern ticks
    std::map<int, std::vector<EventRecord>> kept;  // the same at the take's ticks, for want of room
    std::unordered_set<const EventRecord*> leaving;
    // The chain is in tick order, so a note-on is met before its note-off and entryOfOff already
    // holds the off's entry.
    for (EventRecord* p = take.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
        const int64_t song = int64_t(p->tick()) + offset;
        int entry = song < 0 ? first : std::max(first, entryAt(state, uint32_t(song)));
        uint32_t songTick = uint32_t(std::max<int64_t>(song, 0));
        // A note-off follows its note-on's entry and takes the cut tick; in the first entry it is
        // moved back within the take itself.
        if (const auto on = entryOfOff.find(p); on != entryOfOff.end() && on->second != entry) {
            entry = on->second;
            songTick = cutOff[p];
            if (entry == first) p->setTick(uint32_t(std::max<int64_t>(int64_t(songTick) - offset, 0)));
        }
        if (isNoteOn(p))
            if (const NoteOffSearch off = pairs.find(p); off.found) {
                entryOfOff[off.position] = entry;
                // Example: a note-on at song tick 850 in an entry sounding up to 901 ends at 900,
                // but never before the note-on.
                cutOff[off.position] = std::max(songTick, soundingEnd(state, entry) - 1);
            }
        if (entry == first) continue;
        copyEvent(state, p, patternTime(state, songTick, entry), moves[entry]);
        // Two copies: pattern ticks for the entry's pattern, and take ticks to fall back on.
        copyEvent(state, p, uint32_t(std::max<int64_t>(int64_t(songTick) - offset, 0)), kept[entry]);
        leaving.insert(p);
    }
    if (leaving.empty()) {
        sortChain(state, take.firstEvent);
        return true;
    }
    // blockCount drops by the blocks the removal returned.
    const int released = removeEvents(state, take.firstEvent, [&](EventRecord* p) { return leaving.count(p) != 0; });
    take.blockCount = uint16_t(take.blockCount - released);
    bool placed = true;
    const TrackSlot& recorded = trackSlot(state, pattern, track);
    for (auto& [entry, records] : moves) {
        const int target = arrangementEntry(state, entry).patternNumber;
        if (target != pattern && addToTrack(state, target, track, recorded, records)) continue;
        // An entry that plays the recorded pattern again takes its events into the take at pattern
        // ticks; for any other pattern the fallback copy goes back at take ticks.
        const std::vector<EventRecord>& back = target == pattern ? records : kept[entry];
        const int taken = insertRecords(state, findChainEnd(state, take.firstEvent), back);
        if (taken >= 0) take.blockCount = uint16_t(take.blockCount + taken);
        // Any fallback to take ticks, or a failed insert, makes the result false.
        if (target != pattern || taken < 0) placed = false;
    }
    sortChain(state, take.firstEvent);
    take.playEvent = take.firstEvent;
    return placed;
}

void replaceInEntries(SequencerState& state, int pattern, int track, int32_t offset, uint32_t from, uint32_t to) {
    const int64_t songFrom = int64_t(from) + offset, songTo = int64_t(to) + offset;
    const int first = entryAt(state, uint32_t(std::max<int64_t>(int64_t(offset) + kBarOne, 0)));
    // The loop runs only over entries the take reaches into, that is, entries whose predecessor
    // stops sounding before songTo.
    for (int entry = first + 1; entry < kUserEntries && soundingEnd(state, entry - 1) < songTo; ++entry) {
        const int64_t start = std::max<int64_t>(songFrom, soundingEnd(state, entry - 1));
        // The span is clipped to the entry's sounding range. Example: take 500..2000 over an entry
        // sounding 901..1800 erases 901..1800, converted to pattern time.
        const int64_t end = std::min<int64_t>(songTo, soundingEnd(state, entry));
        const int target = arrangementEntry(state, entry).patternNumber;
        if (target == pattern || start >= end) continue;
        eraseRange(state, trackSlot(state, target, track), patternTime(state, uint32_t(start), entry),
                   patternTime(state, uint32_t(end), entry));
    }
}
