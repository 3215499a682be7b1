/*
 * Implements copy-segment and copy-pattern-segment through one function. It parses at= and
 * copies=, builds a SegmentCopy from the call's track, destination and locators, and then takes
 * the same refusal, overlap and copy steps as the dialog.
 */
#include "functions/copy_segment/copy_segment_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "functions/copy_segment/copy_segment.h"
#include "functions/track_function/apply_call.h"
#include "song/chain.h"

namespace {

int segmentFunction(ApplyCall& a, bool wholePattern) {
    std::optional<uint32_t> at;
    if (const std::string* text = a.value("at")) at = parsePositionArgument(a.state, *text);
    std::optional<int> copies = 1;
    // copies defaults to 1. A value the parser rejects (outside 1 to 99) becomes nullopt and leads
    // to the usage message and 2.
    if (const std::string* text = a.value("copies")) copies = parseNumberArgument(*text, 1, 99);
    if (!a.destination || !at || !copies)
        return std::fprintf(stderr, "%s takes to=%s at=POS [copies=N] [replace] [overlap]\n",
                            wholePattern ? "copy-pattern-segment" : "copy-segment", wholePattern ? "P" : "P.T"),
               2;
    SequencerState& state = a.state;
    SegmentCopy segment{{a.pattern, a.track}, {a.destination->pattern, a.destination->track}, a.left, a.right,
                        int32_t(*at), *copies, a.has("replace")};
    if (const char* refusal = copySegmentRefusal(state, segment, wholePattern)) return refuse(refusal);
    // Without the overlap flag, an overlapping copy returns the question unanswered and nothing
    // changes.
    if (segmentOverlaps(segment, wholePattern) && !a.has("overlap")) return unanswered(kOverlapQuestion, "overlap");
    if (!wholePattern) {
        if (!copySegment(state, segment)) return refuse(kNotEnoughMemoryText);
    } else {
        for (int t = 0; t < kTracksPerPattern; ++t) {
            // Each track t of the pattern is copied onto track t; the first memory shortage ends
            // the verb, and the tracks before it stay copied.
            segment.source.track = segment.destination.track = t;
            if (!copySegment(state, segment)) return refuse(kNotEnoughMemoryText);
        }
    }
    state.currentPattern = int16_t(segment.destination.pattern);
    // A whole-pattern copy changes only the current pattern.
    if (!wholePattern) state.currentTrack = int16_t(segment.destination.track);
    return 0;
}

}  // namespace

int copySegmentVerb(ApplyCall& a) { return segmentFunction(a, false); }
int copyPatternSegmentVerb(ApplyCall& a) { return segmentFunction(a, true); }
