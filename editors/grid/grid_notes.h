#pragma once
#include <cstdint>

struct EventRecord;
struct SequencerState;

// The velocity of a key played from the grid when no note sets one.
constexpr uint8_t kPreviewVelocity = 81;

constexpr const char* kNoteOverlapsMessage = "Note Overlaps!";
constexpr const char* kOneNoteSelectedMessage = "At least one note must be selected!";
constexpr const char* kNoEventsSelectedMessage = "No events selected!";

// A note of the grid: its note on and the note off findNoteOff finds (null when none).
struct GridNote {
    EventRecord* on = nullptr;
    EventRecord* off = nullptr;
};

// The note of the pitch whose span holds the tick: the last note on of that pitch at or
// before the tick, when its note off is not before the tick.
GridNote noteAt(const SequencerState& state, EventRecord* first, int pitch, uint32_t tick);
// Whether a note on of the pitch starts at or after start and before end.
bool noteOnWithin(const SequencerState& state, EventRecord* first, int pitch, uint32_t start, uint32_t end);

// Snap length: the groove step, but 48 for 192, 96 and 48, and 64 for 128.
int snapLength(int grooveStep);
// Rounds a length down to the snap length and ends it one tick before the grid point.
uint32_t lengthRule(uint32_t length, int grooveStep, bool snap);
// The groove point nearest to t.
uint32_t snapToGroove(uint32_t t, int grooveStep);

// Inserts a note on (after the events at its tick) and its note off (status 8n, velocity 64),
// selected when asked; returns the note on, null when the pool ran out. blocks: blocks taken.
EventRecord* insertGridNote(SequencerState& state, EventRecord* first, uint8_t status, int pitch, int velocity,
                            uint32_t start, uint32_t length, bool select, int& blocks);

enum class SelectNotes { all, toggle, following, equalPitch, lowerOrSamePitch };
// Walks the whole chain; false (nothing changed) for lowerOrSamePitch without a selection.
bool selectNotes(const SequencerState& state, EventRecord* first, SelectNotes which, uint32_t currentTick);
int selectedCount(const SequencerState& state, EventRecord* first);
// Selects the note the event starts; false when it is no note on or has no note off.
bool selectNoteOf(const SequencerState& state, EventRecord* event);
