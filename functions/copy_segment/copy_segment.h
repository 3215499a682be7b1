#pragma once
#include <cstdint>

#include "functions/track_copy/track_copy.h"

constexpr const char* kTooMuchMessage = "That's to much!";
constexpr const char* kOverlapQuestion = "Segment overlaps! Do you want this?";

// The segment copy of one track: the part between the locators laid copies times one after
// the other from the destination position on, optionally replacing what lay there.
struct SegmentCopy {
    TrackRef source;
    TrackRef destination;
    int32_t left;
    int32_t right;
    int32_t position;
    int copies;
    bool replace;
};

// The refusal of a segment copy before anything changes, nullptr when it may go ahead: a
// source track without data (a whole pattern may hold empty tracks), the locators reversed,
// or the copies reaching past the song's end.
const char* copySegmentRefusal(SequencerState& state, const SegmentCopy& copy, bool wholePattern);
// Whether the copies would land on the segment itself (same track, or same pattern for a
// whole pattern), which the user is asked about first.
bool segmentOverlaps(const SegmentCopy& copy, bool wholePattern);
// False when memory ran short (before anything changed, or after the copies made so far).
// Copies that would pass the song's end are left out.
bool copySegment(SequencerState& state, const SegmentCopy& copy);
