#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

struct Window;
struct Transport;

// The program's one transport, reading the program's options and tempo as they are when
// it is used; its messages and questions go to the main window.
void bindTransport(SequencerState* state, Window* window);
Transport& programTransport();
// Where the song position is heading: the pending locate while playing, else the position.
uint32_t headingSongPosition();
// The song position field: moves a stopped song at once, a playing one at the next tick.
void moveSongPosition(uint32_t position);
// A locate the engine asked for (external song position pointer).
void locateFromEngine(uint32_t tick);
// "Reset On Stop" as the transport left it: a recording start and internal recording clear
// it and bring it back.
void keepTransportOptions();
// Before the window closes or a song is replaced.
void stopForClose();
