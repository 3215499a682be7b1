/*
 * Mixdown walks the pattern's tracks from the top down, merging each data-holding track with the
 * nearest higher one that holds the result so far. The lower one then holds the result. Merging
 * stops at the first lack of memory, and the merges done stay. The final track is renamed and gets
 * quantize 0 and a loop end at kLastTick.
 */
#include "functions/mixdown/mixdown.h"

#include <cstring>

#include "state/engine_lock.h"
#include "functions/track_copy/track_copy.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

MixdownResult mixdown(SequencerState& state, int pattern) {
    MixdownResult result;
    int upper = kTracksPerPattern - 1;
    // For example, with data on tracks 2, 5 and 9: at lower = 5, upper falls from 23 to 9 and they
    // merge; at lower = 2 they merge with upper = 5. The result is 2 merges on track 2.
    for (int lower = kTracksPerPattern - 2; lower >= 0; --lower) {
        if (!trackSlot(state, pattern, lower).hasData) continue;
        while (upper > lower && !trackSlot(state, pattern, upper).hasData) --upper;
        if (upper <= lower) continue;
        const uint32_t needed = uint32_t(trackSlot(state, pattern, upper).blockCount) +
                                trackSlot(state, pattern, lower).blockCount + 2;
        // The two tracks' blocks plus 2 must be strictly fewer than the free blocks.
        if (needed >= state.freeBlocks || !mergeTracks(state, {pattern, upper}, {pattern, lower}, true)) {
            result.outOfMemory = true;
            break;
        }
        ++result.merges;
        upper = lower;
    }
    if (result.merges == 0) return result;
    result.track = upper;
    {
        EngineHalt halt(state);
        TrackSlot& slot = trackSlot(state, pattern, upper);
        // The terminator is not copied; the name is its 10 fixed characters.
        std::memcpy(slot.name, kMixdownName, sizeof kMixdownName - 1);
        slot.quantize = 0;
        slot.loopEnd = kLastTick;
    }
    resynchronise(state);
    return result;
}
