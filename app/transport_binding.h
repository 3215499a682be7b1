#pragma once
#include <cstdint>

#include "driver/sequencer_state.h"

struct Window;

// The main window's side of the transport: its buttons, the periodic update and locates
// the engine asks for.
void bindTransport(SequencerState* state);
// Transport buttons of the lower panel (play, stop, pause, forward, rewind).
void transportButtonClick(Window* window, int field, int buttonCode);
// The "Cycle" and "Punch" buttons; false when refused (the reason has been shown).
bool cycleButton();
bool punchButton();
// Every timer tick: pending locates, song position output, the pictures of the buttons.
void transportTick(Window* window);
void locateFromEngine(uint32_t tick);
// Before the window closes or a song is replaced.
void stopForClose();
