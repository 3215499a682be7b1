#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Copying and merging tracks. Every copy builds a new chain in the pool's free blocks and
// attaches it, with the engine halted, only when it is complete; a copy refused for memory
// changes nothing. Tracks 0 and 1 of the take pattern serve as scratch tracks and are empty
// before and after every copy.

struct TrackRef {
    int pattern;
    int track;
};

constexpr const char* kCantCopyToSourceTrack = "Can't copy to source track!";
// The questions before a copy onto a track that holds data (whole track, part or extract).
constexpr const char* kMergeTracksQuestion = "Merge tracks?";
constexpr const char* kMergeCopiedPartQuestion = "Merge copied part?";

constexpr TrackRef kScratchTrack1{kTakePattern, 0};
constexpr TrackRef kScratchTrack2{kTakePattern, 1};

enum class CopyMode : uint8_t { whole, part, extract };  // "OFF", "Part Copy", "Extract"

// The part between the locators, left <= tick < right.
struct PartCopy {
    TrackRef source;
    TrackRef destination;
    int32_t left;
    int32_t right;
    CopyMode mode;
};

// The refusal of a copy or merge before anything changes, nullptr when it may go ahead: a
// source without data, the source as its own destination, or a pool too short for the copy
// (a merge onto a track with data needs room for both tracks).
const char* copyTrackRefusal(SequencerState& state, TrackRef source, TrackRef destination);

// Channel, port, velocity, quantize, mute, transpose, loop end, delay and compression: not
// the name, the chain or its flag.
void copyTrackSettings(const TrackSlot& from, TrackSlot& to);
// The source chain, name and settings onto the destination.
bool copyWholeTrack(SequencerState& state, TrackRef source, TrackRef destination);
// The events between the locators onto the destination, named "   part   "; notes lasting
// past the right locator end one tick before it. Extract then deletes them from the source.
// Nothing happens when the right locator lies before the left one.
bool copyPart(SequencerState& state, const PartCopy& copy);
// Merges the source into the destination in time order (the source's events first on equal
// ticks) and leaves the source empty. freeze first writes the differing channels and the
// play-time parameters of both tracks into their events.
bool mergeTracks(SequencerState& state, TrackRef source, TrackRef destination, bool freeze);
// copyPart into scratch track 1, then mergeTracks from it into the destination.
bool mergeCopiedPart(SequencerState& state, const PartCopy& copy, bool freeze);
