/*
 * Copies every track with data from one pattern to the same track of another. A single pass over
 * the tracks first checks that the source has data, that the destination is empty and that the
 * pool can take the copy. copyPatternMessage turns each refusal into its text.
 */
#include "functions/copy_pattern/copy_pattern.h"

#include "functions/track_copy/track_copy.h"
#include "song/chain.h"
#include "song/song_structure.h"

CopyPatternResult copyPattern(SequencerState& state, int source, int destination) {
    if (source == destination) return CopyPatternResult::samePattern;
    uint32_t blocks = 0;
    bool sourceHasData = false;
    bool destinationHasData = false;
    for (int t = 0; t < kTracksPerPattern; ++t) {
        const TrackSlot& from = trackSlot(state, source, t);
        if (from.hasData) {
            sourceHasData = true;
            blocks += from.blockCount;
        }
        destinationHasData = destinationHasData || trackSlot(state, destination, t).hasData;
    }
    // The checks run in this order, so a copy onto the source pattern reports samePattern even
    // when that pattern is empty, and an empty source is reported before a filled destination.
    if (!sourceHasData) return CopyPatternResult::noData;
    if (destinationHasData) return CopyPatternResult::destinationNotEmpty;
    // The free blocks must cover the source tracks' summed blockCount plus two; for example,
    // tracks of 3 and 5 blocks need 10 free.
    if (state.freeBlocks < blocks + 2) return CopyPatternResult::noMemory;
    for (int t = 0; t < kTracksPerPattern; ++t)
        if (trackSlot(state, source, t).hasData) copyWholeTrack(state, {source, t}, {destination, t});
    return CopyPatternResult::done;
}

const char* copyPatternMessage(CopyPatternResult result) {
    switch (result) {
        case CopyPatternResult::done: return nullptr;
        case CopyPatternResult::samePattern: return "Can't copy to source pattern!";
        case CopyPatternResult::noData: return "No data in this pattern!";
        case CopyPatternResult::destinationNotEmpty: return "Destination pattern must be empty!";
        case CopyPatternResult::noMemory: return kNotEnoughMemoryText;
    }
    return nullptr;
}
