#pragma once
#include <cstdint>

struct SequencerState;

// A move, copy or length change of all selected notes of a track.
struct GroupChange {
    int32_t timeDelta = 0;
    int pitchDelta = 0;
    uint32_t newLength = 0;  // 0: the lengths stay
    bool copy = false;       // the originals stay (never for a length change)
};

enum class GroupResult { changed, unchanged, noMemory };

// Clamps the deltas for the whole group (the most constrained note limits all), then builds
// the changed notes as a chain of their own and merges it with the track in one pass; the
// new notes are selected, the originals removed or, when copied, deselected.
GroupResult applyGroupChange(SequencerState& state, int pattern, int track, GroupChange change);
