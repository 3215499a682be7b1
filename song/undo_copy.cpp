/*
 * Keeps a spare copy of one or two track slots in chains of their own and exchanges them with the
 * live tracks. saveUndo and saveUndoOfTwo free the old copy and build the new one in a local
 * UndoCopy, so a save that fails leaves no copy behind. undo swaps the slots under an engine halt,
 * so the copy then holds the changed tracks and a second undo restores them.
 */
#include "song/undo_copy.h"

#include <atomic>
#include <utility>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/arrangement.h"
#include "song/block_link.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/song_structure.h"

namespace {

// Free blocks that must remain beyond the source's own block count before a copy is attempted.
constexpr uint32_t kUndoReserve = 3;

void returnChain(SequencerState& state, TrackSlot& slot) {
    // The chain's blocks are found from its first event and returned to the pool together.
    if (slot.hasData && slot.firstEvent) returnBlocks(state, blockOf(state, slot.firstEvent));
    slot.firstEvent = slot.playEvent = nullptr;
    slot.hasData = 0;
}

// The track's slot with a copy of its chain in new blocks; false when memory is short.
bool copySlot(SequencerState& state, const TrackSlot& source, TrackSlot& copy) {
    copy = source;
    copy.firstEvent = copy.playEvent = nullptr;
    copy.blockCount = 0;
    // A track without data copies only its settings and takes no blocks.
    if (!source.hasData || !source.firstEvent) {
        copy.hasData = 0;
        return true;
    }
    if (state.freeBlocks < uint32_t(source.blockCount) + kUndoReserve) return false;
    EventRecord* write = beginChain(state);
    for (EventRecord* event = source.firstEvent; !isChainEnd(event); event = nextEvent(state, event))
        write = appendEvent(state, write, event);
    // A damaged count can promise more room than the pool has.
    if (!endChain(state, write)) return false;
    const DetachedChain chain = detachChain(state);
    copy.firstEvent = copy.playEvent = chain.first;
    copy.blockCount = chain.blockCount;
    return true;
}

}  // namespace

bool saveUndo(SequencerState& state, UndoCopy& undo, int pattern, int track) {
    return saveUndoOfTwo(state, undo, pattern, track, pattern, track);
}

bool saveUndoOfTwo(SequencerState& state, UndoCopy& undo, int pattern, int track, int sourcePattern, int sourceTrack) {
    // Discarding first returns the old copy's blocks, so they count as free for the new copy.
    discardUndo(state, undo);
    UndoCopy copy{};
    if (!copySlot(state, trackSlot(state, pattern, track), copy.slot)) return false;
    if (sourcePattern != pattern || sourceTrack != track) {
        if (!copySlot(state, trackSlot(state, sourcePattern, sourceTrack), copy.sourceSlot)) {
            // The first copy is given back so a failed save holds no blocks.
            returnChain(state, copy.slot);
            return false;
        }
        copy.withSource = true;
        copy.sourcePattern = sourcePattern;
        copy.sourceTrack = sourceTrack;
    }
    copy.pattern = pattern;
    copy.track = track;
    copy.available = true;
    undo = copy;
    return true;
}

void discardUndo(SequencerState& state, UndoCopy& undo) {
    returnChain(state, undo.slot);
    if (undo.withSource) returnChain(state, undo.sourceSlot);
    undo = UndoCopy{};
}

bool undo(SequencerState& state, UndoCopy& copy) {
    if (!copy.available) return false;
    // Read before the halt, which sets stopped itself.
    const bool running = state.stopped.load() == 0;
    {
        EngineHalt halt(state);
        std::swap(trackSlot(state, copy.pattern, copy.track), copy.slot);
        forgetCycleEvent(state, copy.pattern, copy.track);
        if (copy.withSource) {
            std::swap(trackSlot(state, copy.sourcePattern, copy.sourceTrack), copy.sourceSlot);
            forgetCycleEvent(state, copy.sourcePattern, copy.sourceTrack);
        }
        noteChainChange(state);
        // Every player goes on from the song position, the exchanged tracks from their new chains.
        if (running) locateSong(state, state.position.load());
    }
    // Release requests go out after the halt ends: requestTrackRelease waits for an answer only
    // from an engine that is not stopped.
    state.releaseThruRequest.store(1);
    if (running) {
        requestTrackRelease(state, copy.pattern, copy.track);
        if (copy.withSource) requestTrackRelease(state, copy.sourcePattern, copy.sourceTrack);
    }
    return true;
}

bool deleteTrackKeepingUndo(SequencerState& state, UndoCopy& undo, int pattern, int track) {
    const bool kept = saveUndo(state, undo, pattern, track);
    // The track is cleared whether or not the copy could be kept.
    EngineHalt halt(state);
    clearTrack(state, pattern, track);
    return kept;
}
