/*
 * Command-line Insert and Delete Measures. The verb checks the scope option, then needs data on
 * the track for the track scope. It changes the MIDI tracks, then tempo, then signature, stopping
 * at the first refusal. It returns 0 when done, 1 when refused and 2 on bad usage.
 */
#include "functions/measures/measures_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/measures/measures.h"
#include "functions/track_function/apply_call.h"

namespace {

// The program's message for a result; false when the change was refused.
bool reported(MeasuresResult result) {
    if (const char* message = measuresMessage(result)) printMessage(message);
    return !measuresRefused(result);
}

int measuresFunction(ApplyCall& a, bool remove) {
    const std::string* scope = a.value("scope");
    // No scope option means all tracks of the pattern.
    const bool valid = !scope || *scope == "all" || *scope == "track";
    if (!valid)
        return std::fprintf(stderr, "%s-measures takes from=POS to=POS [scope=all|track] [tempo] [signature]\n",
                            remove ? "delete" : "insert"),
               2;
    const bool currentTrack = scope && *scope == "track";
    if (currentTrack && !a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    SequencerState& state = a.state;
    const uint32_t from = uint32_t(a.left);
    const uint32_t to = uint32_t(a.right);
    // Unlike the dialog, the same from and to go to the conductor tracks with no song-position
    // offset. A time shift is printed but does not stop the run.
    if (!reported(trackMeasures(state, from, to, remove, a.pattern, currentTrack ? a.track : kAllMidiTracks))) return 1;
    if (a.has("tempo") && !reported(tempoMeasures(state, from, to, remove))) return 1;
    if (a.has("signature") && !reported(signatureMeasures(state, from, to, remove))) return 1;
    return 0;
}

}  // namespace

int insertMeasuresVerb(ApplyCall& a) { return measuresFunction(a, false); }
int deleteMeasuresVerb(ApplyCall& a) { return measuresFunction(a, true); }
