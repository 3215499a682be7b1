#include "song/undo_copy.h"

#include <atomic>
#include <utility>

#include "driver/state/engine_lock.h"
#include "driver/state/engine_request.h"
#include "song/arrangement.h"
#include "song/block_link.h"
#include "song/chain.h"
#include "song/song_structure.h"

namespace {

constexpr uint32_t kUndoReserve = 3;

}  // namespace

bool saveUndo(SequencerState& state, UndoCopy& undo, int pattern, int track) {
    discardUndo(state, undo);
    const TrackSlot& source = trackSlot(state, pattern, track);
    if (state.freeBlocks < uint32_t(source.blockCount) + kUndoReserve) return false;
    UndoCopy copy{source, pattern, track, true};
    copy.slot.firstEvent = copy.slot.playEvent = nullptr;
    copy.slot.blockCount = 0;
    if (source.hasData && source.firstEvent) {
        EventRecord* write = beginChain(state);
        for (EventRecord* event = source.firstEvent; !isChainEnd(event); event = nextEvent(state, event))
            write = appendEvent(state, write, event);
        // A damaged count can promise more room than the pool has.
        if (!endChain(state, write)) return false;
        const DetachedChain chain = detachChain(state);
        copy.slot.firstEvent = copy.slot.playEvent = chain.first;
        copy.slot.blockCount = chain.blockCount;
    } else {
        copy.slot.hasData = 0;
    }
    copy.slot.name[kNameLength - 1] = '!';
    undo = copy;
    return true;
}

void discardUndo(SequencerState& state, UndoCopy& undo) {
    if (undo.slot.hasData && undo.slot.firstEvent) returnBlocks(state, blockOf(state, undo.slot.firstEvent));
    undo = UndoCopy{};
}

bool undo(SequencerState& state, UndoCopy& copy) {
    if (!copy.available) return false;
    const bool running = state.stopped.load() == 0;
    {
        EngineHalt halt(state);
        std::swap(trackSlot(state, copy.pattern, copy.track), copy.slot);
        forgetCycleEvent(state, copy.pattern, copy.track);
        // Every player goes on from the song position, the exchanged track from its new chain.
        if (running) locateSong(state, state.position.load());
    }
    state.releaseThruRequest.store(1);
    if (running) requestTrackRelease(state, copy.pattern, copy.track);
    return true;
}

bool deleteTrackKeepingUndo(SequencerState& state, UndoCopy& undo, int pattern, int track) {
    const bool kept = saveUndo(state, undo, pattern, track);
    EngineHalt halt(state);
    clearTrack(state, pattern, track);
    return kept;
}
