#pragma once
#include "functions/check_track/check_track_function.h"
#include "functions/copy_pattern/copy_pattern_function.h"
#include "functions/copy_segment/copy_segment_function.h"
#include "functions/copy_track/copy_track_function.h"
#include "functions/delete_events/delete_events_function.h"
#include "functions/freeze_track/freeze_track_function.h"
#include "functions/measures/measures_function.h"
#include "functions/mirror_pitches/mirror_pitches_function.h"
#include "functions/mixdown/mixdown_function.h"
#include "functions/modify_track/modify_track_function.h"
#include "functions/note_length/note_length_function.h"
#include "functions/note_overlap/note_overlap_function.h"
#include "functions/push_track/push_track_function.h"
#include "functions/remix/remix_function.h"
#include "functions/reverse_pitches/reverse_pitches_function.h"
#include "functions/tempo_process/tempo_process_function.h"

// Every track function, in the order of its items in the menus: the menus, keys, dispatch, the
// editors' greying and tavelo-cli's `apply` read this list.
using TrackFunctions = FunctionList<
    ModifyTrackFunction,
    CopyTrackFunction,
    CopyPatternFunction,
    PushTrackFunction,
    DeleteEventsFunction,
    MirrorPitchesFunction,
    ReversePitchesFunction,
    CopySegmentFunction,
    CheckTrackFunction,
    NoteOverlapFunction,
    NoteLengthFunction,
    FreezeTrackFunction,
    MeasuresFunction,
    MixdownFunction,
    RemixFunction,
    TempoProcessFunction>;
