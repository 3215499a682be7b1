#pragma once
#include "state/sequencer_state.h"

struct Window;

// The library posts its two messages from the engine's thread; these reach the window
// procedure later on the program thread.
void hookLibraryMessages(SequencerState& state, Window* window);
// Before the library is cleaned up: nothing is posted to the window afterwards.
void unhookLibraryMessages(SequencerState& state);
// Gives every returned input buffer back to the library, also those whose message was lost
// (posted before the window existed, say).
void giveBackReturnedInputBuffers(SequencerState& state);
