/*
 * Runs the mixdown on the call's state and pattern and refuses when memory runs out. After at
 * least one merge, the result track becomes current.
 */
#include "functions/mixdown/mixdown_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "functions/mixdown/mixdown.h"
#include "functions/track_function/apply_call.h"
#include "song/chain.h"

int mixdownVerb(ApplyCall& a) {
    const MixdownResult result = mixdown(a.state, a.pattern);
    if (result.outOfMemory) return refuse(kNotEnoughMemoryText);
    if (result.merges > 0) a.state.currentTrack = int16_t(result.track);
    return 0;
}
