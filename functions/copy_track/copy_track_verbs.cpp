/*
 * Implements copy-track: it picks the mode, refuses, requires merge before copying onto data, and
 * then makes the destination current.
 */
#include "functions/copy_track/copy_track_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "functions/track_copy/track_copy.h"
#include "functions/track_function/apply_call.h"
#include "song/chain.h"

namespace {

std::optional<CopyMode> modeOf(ApplyCall& a) {
    const std::string* text = a.value("mode");
    // Without mode= the call's betweenLocators chooses part or whole. Any unknown text gives
    // nullopt, which leads to the usage message and 2.
    if (!text) return a.betweenLocators ? CopyMode::part : CopyMode::whole;
    if (*text == "whole") return CopyMode::whole;
    if (*text == "part") return CopyMode::part;
    if (*text == "extract") return CopyMode::extract;
    return std::nullopt;
}

}  // namespace

int copyTrackVerb(ApplyCall& a) {
    const std::optional<CopyMode> mode = modeOf(a);
    if (!a.destination || !mode)
        return std::fprintf(stderr, "copy-track takes to=P.T [mode=whole|part|extract] [merge]\n"), 2;
    SequencerState& state = a.state;
    const TrackRef source{a.pattern, a.track};
    const TrackRef destination{a.destination->pattern, a.destination->track};
    // The refusal comes before the merge check, so a refused copy never reports the merge
    // question.
    if (const char* refusal = copyTrackRefusal(state, source, destination)) return refuse(refusal);
    const PartCopy part{source, destination, a.left, a.right, *mode};
    const bool whole = *mode == CopyMode::whole;
    bool done = false;
    const bool ontoData = trackSlot(state, destination.pattern, destination.track).hasData;
    // Onto a track with data the verb needs merge, and the question it reports depends on whether
    // the mode is whole.
    if (ontoData && !a.has("merge")) return unanswered(whole ? kMergeTracksQuestion : kMergeCopiedPartQuestion, "merge");
    if (ontoData)
        done = whole ? mergeTracks(state, source, destination, true) : mergeCopiedPart(state, part, true);
    else
        done = whole ? copyWholeTrack(state, source, destination) : copyPart(state, part);
    if (!done) return refuse(kNotEnoughMemoryText);
    // Only a finished copy or merge moves the current pattern and track to the destination.
    state.currentPattern = int16_t(destination.pattern);
    state.currentTrack = int16_t(destination.track);
    return 0;
}
