#pragma once

struct EventRecord;
struct SequencerState;

// The grid's note selection lives in the note off: bit 7 of its fifth byte.
bool noteSelected(const EventRecord& noteOff);
void setNoteSelected(EventRecord& noteOff, bool on);
// Clears the selection bit of every record of the chain from first on.
void clearNoteSelection(const SequencerState& state, EventRecord* first);
