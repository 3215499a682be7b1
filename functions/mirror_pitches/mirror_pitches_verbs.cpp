/*
 * Command-line mirror. note is required as a number or a name. exclude, given as 1..16, becomes
 * channel 0..15 and turns exclusion on; the track must hold data.
 */
#include "functions/mirror_pitches/mirror_pitches_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/mirror_pitches/mirror_pitches.h"
#include "functions/track_function/apply_call.h"

int mirrorVerb(ApplyCall& a) {
    const std::string* note = a.value("note");
    const std::optional<int> mirrorNote = note ? parseNoteArgument(*note) : std::nullopt;
    // This default only fills the settings: without an exclude option, a.has is false and no
    // channel is excluded. exclude=10 gives excludedChannel 9.
    std::optional<int> excluded = 10;
    if (const std::string* text = a.value("exclude")) excluded = parseNumberArgument(*text, 1, 16);
    if (!mirrorNote || !excluded) return std::fprintf(stderr, "mirror takes note=0..127 or a name (C4 = 60) [exclude=1..16]\n"), 2;
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    mirrorPitches(a.state, a.pattern, a.track, {*mirrorNote, a.has("exclude"), *excluded - 1});
    return 0;
}
