/*
 * The tavelo-cli check-track verb refuses a track without data and otherwise runs checkTrack and
 * gives 0, ignoring its report.
 */
#include "functions/check_track/check_track_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/check_track/check_track.h"
#include "functions/track_function/apply_call.h"

int checkTrackVerb(ApplyCall& a) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    checkTrack(a.state, a.pattern, a.track);
    return 0;
}
