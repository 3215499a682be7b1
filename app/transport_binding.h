#pragma once
#include <cstdint>

#include "driver/state/sequencer_state.h"

struct Window;
struct Transport;

// The main window's side of the transport: its buttons, the periodic update and locates
// the engine asks for.
void bindTransport(SequencerState* state);
// The transport with the program's current options, for the panels that drive it.
Transport& programTransport();
// Transport buttons of the lower panel (play, stop, pause, forward, rewind, record, drop).
void transportButtonClick(Window* window, int field, int buttonCode);
// The transport's keys (keypad, Space, F1 to F12, B); false for any other key.
bool transportKey(Window* window, int key, int modifiers);
// Where the song position is heading: the pending locate while playing, else the position.
uint32_t headingSongPosition();
// The song position field: moves a stopped song at once, a playing one at the next tick.
void moveSongPosition(uint32_t position);
// The "Cycle" and "Punch" buttons; false when refused (the reason has been shown).
bool cycleButton();
bool punchButton();
// Every timer tick: pending locates, song position output, the pictures of the buttons.
void transportTick(Window* window);
void locateFromEngine(uint32_t tick);
// Before the window closes or a song is replaced.
void stopForClose();
