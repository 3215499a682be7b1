/*
 * Collects a track's selected notes, measures their reach, clamps a move, copy or length change so
 * every note stays within 0..kLastTick and pitches 0..127, and applies it. Selection is read from
 * the note off, found through NotePairs. The changed notes are built as a chain of their own in
 * kTakePattern and merged with the track, after which the take track is cleared.
 */
#include "editors/grid/grid_group.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "song/chain.h"
#include "song/note_selection.h"
#include "song/song_structure.h"

namespace {

// Blocks for a chain of the records, with its end record.
uint32_t blocksFor(size_t records) { return uint32_t(records / 32 + 1); }

}  // namespace

std::vector<SelectedNote> selectedNotes(const SequencerState& state, EventRecord* first) {
    std::vector<SelectedNote> notes;
    NotePairs pairs(state, first);
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch off = pairs.find(p);
        // Note ons without a found note off are skipped.
        if (off.found && noteSelected(*off.position)) notes.push_back({p, off.position});
    }
    return notes;
}

GroupBounds groupBounds(const std::vector<SelectedNote>& notes) {
    GroupBounds b;
    for (const SelectedNote& n : notes) {
        // An empty list leaves firstStart at INT64_MAX and lowest at 127.
        b.firstStart = std::min<int64_t>(b.firstStart, n.on->tick());
        b.lastStart = std::max<int64_t>(b.lastStart, n.on->tick());
        b.lastEnd = std::max<int64_t>(b.lastEnd, n.off->tick());
        b.lowest = std::min<int>(b.lowest, n.on->data1());
        b.highest = std::max<int>(b.highest, n.on->data1());
    }
    return b;
}

GroupChange clampGroupChange(const GroupBounds& b, GroupChange change) {
    if (change.newLength) {
        // A length change neither moves nor copies, and is cut so the latest-starting note ends at
        // kLastTick at most.
        change.copy = false;
        change.timeDelta = change.pitchDelta = 0;
        change.newLength = uint32_t(std::min<int64_t>(change.newLength, int64_t(kLastTick) - b.lastStart));
        return change;
    }
    // Ends are held to the last tick too, so no note off leaves the song.
    change.timeDelta = int32_t(std::clamp<int64_t>(change.timeDelta, -b.firstStart, int64_t(kLastTick) - b.lastEnd));
    // With lowest 10 and highest 120, a pitch delta of 12 becomes 7.
    change.pitchDelta = std::clamp(change.pitchDelta, -b.lowest, 127 - b.highest);
    return change;
}

GroupResult applyGroupChange(SequencerState& state, int pattern, int track, GroupChange change) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData) return GroupResult::unchanged;
    const std::vector<SelectedNote> notes = selectedNotes(state, slot.firstEvent);
    if (notes.empty()) return GroupResult::unchanged;
    change = clampGroupChange(groupBounds(notes), change);
    if (change.newLength == 0 && change.timeDelta == 0 && change.pitchDelta == 0) return GroupResult::unchanged;
    // Room for the chain of changed notes and for the merged track beside both.
    const uint32_t changedBlocks = blocksFor(2 * notes.size());
    // 20 notes make 40 records, 2 blocks, so a 10-block track needs 10 + 4 + 5 = 19 free blocks.
    if (state.freeBlocks < slot.blockCount + 2 * changedBlocks + 5) return GroupResult::noMemory;

    std::vector<EventRecord> changed;
    changed.reserve(2 * notes.size());
    std::unordered_set<const EventRecord*> originals;
    for (const SelectedNote& n : notes) {
        EventRecord on = *n.on, off = *n.off;
        const uint32_t start = uint32_t(int64_t(on.tick()) + change.timeDelta);
        const uint32_t end = change.newLength ? start + change.newLength : uint32_t(int64_t(off.tick()) + change.timeDelta);
        on.setTick(start);
        off.setTick(end);
        // The top bit of the first byte is kept and the shifted pitch goes in the rest; the clamp
        // keeps it within 0..127.
        on.bytes[0] = uint8_t((on.bytes[0] & 0x80) | (on.data1() + change.pitchDelta));
        off.bytes[0] = uint8_t((off.bytes[0] & 0x80) | (off.data1() + change.pitchDelta));
        // The new note offs carry the selection, so the changed notes come out selected.
        setNoteSelected(off, true);
        changed.push_back(on);
        changed.push_back(off);
    }
    // The stable sort keeps records of equal tick in the order built, each note on before its own
    // off.
    std::stable_sort(changed.begin(), changed.end(), [](const EventRecord& a, const EventRecord& b) { return a.tick() < b.tick(); });
    EventRecord* w = beginChain(state);
    for (const EventRecord& record : changed) w = appendRecord(state, w, record);
    if (!endChain(state, w)) return GroupResult::noMemory;
    storeChain(state, kTakePattern, track, detachChain(state));

    for (const SelectedNote& n : notes) {
        // Deselecting before removal leaves copied originals unselected.
        setNoteSelected(*n.off, false);
        originals.insert(n.on);
        originals.insert(n.off);
    }
    if (!change.copy) removeEvents(state, slot.firstEvent, [&](EventRecord* p) { return originals.count(p) != 0; });
    // The mute read before storeChain is put back after it.
    const uint8_t mute = slot.mute;
    const bool merged = mergeChains(state, slot.firstEvent, trackSlot(state, kTakePattern, track).firstEvent);
    if (merged) {
        storeChain(state, pattern, track, detachChain(state));
        slot.mute = mute;
    }
    // The take track is cleared whether or not the merge succeeded.
    clearTrack(state, kTakePattern, track);
    return merged ? GroupResult::changed : GroupResult::noMemory;
}
