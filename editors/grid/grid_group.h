#pragma once
#include <cstdint>
#include <vector>

struct EventRecord;
struct SequencerState;

// A move, copy or length change of all selected notes of a track.
struct GroupChange {
    int32_t timeDelta = 0;
    int pitchDelta = 0;
    uint32_t newLength = 0;  // 0: the lengths stay
    bool copy = false;       // the originals stay (never for a length change)
};

// A selected note: its note on and the note off that carries the selection.
struct SelectedNote {
    EventRecord* on;
    EventRecord* off;
};
std::vector<SelectedNote> selectedNotes(const SequencerState& state, EventRecord* first);

// How far the selected notes reach, which limits how far the group may move.
struct GroupBounds {
    int64_t firstStart = INT64_MAX;
    int64_t lastStart = 0;
    int64_t lastEnd = 0;
    int lowest = 127;
    int highest = 0;
};
GroupBounds groupBounds(const std::vector<SelectedNote>& notes);
// The change the whole group can take: the most constrained note limits all.
GroupChange clampGroupChange(const GroupBounds& bounds, GroupChange change);

enum class GroupResult { changed, unchanged, noMemory };

// Clamps the deltas for the whole group (the most constrained note limits all), then builds
// the changed notes as a chain of their own and merges it with the track in one pass; the
// new notes are selected, the originals removed or, when copied, deselected.
GroupResult applyGroupChange(SequencerState& state, int pattern, int track, GroupChange change);
