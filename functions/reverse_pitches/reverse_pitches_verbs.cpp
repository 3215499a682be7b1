/*
 * The reverse verb refuses a track without data, otherwise reverses its pitches and returns 0.
 */
#include "functions/reverse_pitches/reverse_pitches_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "functions/track_function/apply_call.h"

int reverseVerb(ApplyCall& a) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    reversePitches(a.state, a.pattern, a.track);
    return 0;
}
