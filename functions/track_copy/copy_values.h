#pragma once
#include <cstdint>

#include "functions/track_copy/track_copy.h"
#include "song/timebase.h"

// The values the copy dialogs share for the whole run of the program; patterns 0 to 16,
// tracks 0 to 23, the position relative to the pattern.
struct CopyValues {
    int sourcePattern = 0;
    int sourceTrack = 0;
    int destinationPattern = 0;
    int destinationTrack = 0;
    CopyMode mode = CopyMode::whole;
    int32_t position = int32_t(kBarOne) + 8 * kTicksPerWhole;  // bar 9 of a 4/4 pattern
    int copies = 1;
    bool replace = false;
};

CopyValues& copyValues();
