/*
 * Checks note overlap on the call's track and refuses a track without data. The count of shortened
 * notes is not reported.
 */
#include "functions/note_overlap/note_overlap_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/note_overlap/note_overlap.h"
#include "functions/track_function/apply_call.h"

int checkOverlapVerb(ApplyCall& a) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    checkNoteOverlap(a.state, a.pattern, a.track);
    return 0;
}
