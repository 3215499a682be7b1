/*
 * The remix-note and remix-channel verbs: the same remix as the menus but without a question, with
 * a track lacking data refused first and the outcome printed as text.
 */
#include "functions/remix/remix_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/remix/remix.h"
#include "functions/track_function/apply_call.h"
#include "song/chain.h"

namespace {

// The program's warnings go to stderr too; only want of memory is a refusal.
int remixFunction(ApplyCall& a, bool byNote) {
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    SequencerState& state = a.state;
    const RemixOutcome outcome = byNote ? remixByNote(state, a.pattern, a.track) : remixByChannel(state, a.pattern, a.track);
    // Only want of memory gives a refusal's exit code; outOfTracks and every other outcome print
    // their message and return 0.
    if (outcome == RemixOutcome::notEnoughMemory) return refuse(kNotEnoughMemoryText);
    if (const char* message = remixMessage(outcome, byNote)) printMessage(message);
    return 0;
}

}  // namespace

int remixNoteVerb(ApplyCall& a) { return remixFunction(a, true); }
int remixChannelVerb(ApplyCall& a) { return remixFunction(a, false); }
