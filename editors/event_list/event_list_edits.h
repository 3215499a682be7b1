#pragma once
#include <cstdint>
#include <functional>

#include "song/timebase.h"

struct EventRecord;
struct SequencerState;
struct Window;

// Runs a change of the edited chain with the engine halted, then places the engine afresh
// at the song position; the change returns the event the cursor stays on (nullptr: the
// cursor goes to the placement at the song position).
void changeEditedChain(Window* window, const std::function<EventRecord*(SequencerState&)>& change);

// The click rule with the held buttons on a column of the current event; part is the
// sub-field under the pointer in the position and length columns.
void stepCurrentEvent(Window* window, int column, int buttonCode, PositionPart part);
// A typed value for a column of the current event; positions and lengths come as ticks.
void typeCurrentEvent(Window* window, int column, int32_t value);
