#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// `play --jack-transport follow|lead`. Follow: the song is played as the program's Play
// does it, by starting the transport, and it stops, starts and moves whenever any client
// stops, starts or moves the transport, until it passes its last tick or the command is
// interrupted. Lead: the song plays and drives the transport as its timebase master.

// Chooses the mode and waits for the library's transport client. False after printing why.
bool joinJackTransport(SequencerState& state, JackTransportMode mode);
// Until the song passes lastTick or an interrupt; then the transport is stopped.
void playWithJackTransport(SequencerState& state, uint32_t lastTick);
