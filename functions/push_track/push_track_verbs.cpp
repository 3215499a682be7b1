/*
 * Parses ticks= and pushes the call's track, refusing a track without data. pushTrack shrinks any
 * amount that would leave the tick range, so large values stop at the edge.
 */
#include "functions/push_track/push_track_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/push_track/push_track.h"
#include "functions/track_function/apply_call.h"

int pushVerb(ApplyCall& a) {
    const std::optional<int> ticks = ticksOf(a, -int(kLastTick));
    if (!ticks) return std::fprintf(stderr, "push takes ticks=N (negative: backward)\n"), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    pushTrack(a.state, *ticks, a.pattern, a.track);
    return 0;
}
