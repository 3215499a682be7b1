/*
 * Copies the part of a track between two locators one or more times, starting at a position on the
 * same or another track. The part first goes through copyPart into the second scratch track. Each
 * round then shifts that scratch chain by an offset and merges it into the destination with
 * mergeCopiedPart, so clearScratch must empty the scratch track on every exit once it has been
 * filled. The callers shown ask copySegmentRefusal and segmentOverlaps before copySegment, which
 * itself checks only the source's data and the free blocks.
 */
#include "functions/copy_segment/copy_segment.h"

#include <algorithm>
#include <cstring>

#include "state/engine_lock.h"
#include "files/pattern_track_files.h"
#include "functions/delete_events/delete_events.h"
#include "functions/track_function/tick_range.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// memcpy copies sizeof slot.name bytes from this literal, so with its terminator it must not be
// shorter than the name field.
constexpr char kSegmentName[] = " Segment  ";
// shiftChain refuses any shift that would carry the last event past this tick.
constexpr uint32_t kLastCopiedTick = kLastTick - 1;
// A segment copy is refused when position plus total length reaches this value, so the copies may
// end at kLastTick at most.
constexpr int64_t kPastSongEnd = int64_t(kLastTick) + 1;

// The engine is halted while the scratch track is emptied, since it is part of the song state.
void clearScratch(SequencerState& state) {
    EngineHalt halt(state);
    clearTrack(state, kScratchTrack2.pattern, kScratchTrack2.track);
}

// One block holding only the end record, with the source's settings.
bool giveEmptyChain(SequencerState& state, const TrackSlot& source, TrackRef destination) {
    // A chain holding only its end record; false, with nothing stored, when endChain fails. The
    // engine is halted only for storing the chain and setting up the slot.
    EventRecord* write = beginChain(state);
    if (!endChain(state, write)) return false;
    const DetachedChain chain = detachChain(state);
    EngineHalt halt(state);
    storeChain(state, destination.pattern, destination.track, chain);
    TrackSlot& slot = trackSlot(state, destination.pattern, destination.track);
    copyTrackSettings(source, slot);
    std::memcpy(slot.name, kSegmentName, sizeof slot.name);
    return true;
}

// Notes sounding into the position end one tick before it.
void endNotesBefore(SequencerState& state, TrackSlot& slot, uint32_t position) {
    // The note pairs are worked out once, before any tick changes. The loop stops at the first
    // event at or past position, so it relies on the chain being in tick order.
    const NotePairs pairs(state, slot.firstEvent);
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p) && p->tick() < position; p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch off = pairs.find(p);
        // For example, with position 100, a note-on at 90 whose note-off lies at 120 gets its
        // note-off moved to 99. Such a moved note-off can now come before other events, so the
        // chain is sorted again.
        if (off.found && off.position->tick() >= position) off.position->setTick(position - 1);
    }
    sortChain(state, slot.firstEvent);
}

// Moves every event of the chain by offset; false (nothing moved) when one would pass the
// last tick a copy may reach.
bool shiftChain(SequencerState& state, EventRecord* first, int32_t offset) {
    EventRecord* last = nullptr;
    // In a chain kept in tick order the last event has the highest tick, so one test covers every
    // event. An empty chain leaves last null and is shifted with nothing to move.
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) last = p;
    if (last && int64_t(last->tick()) + offset > int64_t(kLastCopiedTick)) return false;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) p->setTick(uint32_t(int32_t(p->tick()) + offset));
    return true;
}

}  // namespace

// With wholePattern the data test is skipped, because a pattern may hold empty tracks. The length
// is worked out in 64 bits, so 99 copies of a long part cannot overflow: left 0, right 1000 and 3
// copies give 3000, refused when position plus 3000 reaches kPastSongEnd.
const char* copySegmentRefusal(SequencerState& state, const SegmentCopy& copy, bool wholePattern) {
    if (!wholePattern && !trackSlot(state, copy.source.pattern, copy.source.track).hasData)
        return kNoDataOnTrackMessage;
    if (copy.right < copy.left) return kLocatorsReversedMessage;
    const int64_t length = int64_t(copy.right - copy.left) * copy.copies;
    if (copy.position + length >= kPastSongEnd) return kTooMuchMessage;
    return nullptr;
}

bool segmentOverlaps(const SegmentCopy& copy, bool wholePattern) {
    const int64_t length = int64_t(copy.right - copy.left) * copy.copies;
    const bool sameTrack = copy.source.pattern == copy.destination.pattern &&
                           (wholePattern || copy.source.track == copy.destination.track);
    // The copies [position, position+length) are compared with the part [left, right). For
    // example, left 100, right 200, 2 copies and position 150 give length 200: 150 < 200 and 350 >
    // 100, so they overlap. With wholePattern, the same pattern is enough.
    return sameTrack && copy.position < copy.right && copy.position + length > copy.left;
}

bool copySegment(SequencerState& state, const SegmentCopy& copy) {
    TrackSlot& source = trackSlot(state, copy.source.pattern, copy.source.track);
    // A source without data counts as done with nothing changed, which lets a whole-pattern loop
    // pass over empty tracks.
    if (!source.hasData) return true;
    if (!copyPart(state, {copy.source, kScratchTrack2, copy.left, copy.right, CopyMode::whole})) return false;
    TrackSlot& scratch = trackSlot(state, kScratchTrack2.pattern, kScratchTrack2.track);
    TrackSlot& destination = trackSlot(state, copy.destination.pattern, copy.destination.track);
    // Memory is checked against the larger of the copies' blocks and the destination's blocks. For
    // example, 4 scratch blocks, 3 copies and a 5-block destination give need 12, so at least 46
    // free blocks are required.
    const uint32_t need = std::max<uint32_t>(uint32_t(scratch.blockCount) * uint32_t(copy.copies),
                                             destination.hasData ? destination.blockCount : 0);
    // The memory test runs first. Only an empty destination gets the end-only chain, so that
    // mergeCopiedPart has a chain to merge into.
    if (state.freeBlocks < 3 * need + 10 || (!destination.hasData && !giveEmptyChain(state, source, copy.destination))) {
        clearScratch(state);
        return false;
    }
    const int32_t length = (copy.right - copy.left) * copy.copies;
    // Replace deletes everything in [position, position+length) on the destination, then shortens
    // the notes that sound into the position.
    if (copy.replace) {
        const uint32_t from = uint32_t(copy.position);
        deleteInRange(state, extractCondition(), from, from + uint32_t(length), copy.destination.pattern,
                      copy.destination.track);
        EngineHalt halt(state);
        endNotesBefore(state, destination, from);
    }
    bool done = true;
    int32_t left = copy.left;
    int32_t right = copy.right;
    // The first offset moves the scratch part from left to position. After that the part already
    // sits where the last copy went, so each later offset is one segment length. For example, left
    // 100, right 200, position 500 and 2 copies give the windows 500–600, then 600–700.
    int32_t offset = copy.position - copy.left;
    for (int i = 0; i < copy.copies; ++i) {
        // A copy that would pass kLastCopiedTick ends the loop with done still true, leaving the
        // remaining copies out.
        if (!shiftChain(state, scratch.firstEvent, offset)) break;
        left += offset;
        right += offset;
        if (!mergeCopiedPart(state, {kScratchTrack2, copy.destination, left, right, CopyMode::whole}, false)) {
            done = false;
            break;
        }
        offset = copy.right - copy.left;
    }
    // The scratch track is emptied and the engine resynchronised both after success and after a
    // failed merge.
    clearScratch(state);
    resynchronise(state);
    return done;
}
