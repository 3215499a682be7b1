#pragma once
#include <cstdint>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "state/sequencer_state.h"
#include "platform/ui/message_box.h"

struct Window;

// The program's one way of driving the engine: every panel, function, the transport and
// tavelo-cli stop, place, silence and wait for it through these.

// False (with "Can't do this while recording!" shown) while nothing may change the song.
// Shown through the window layer: only the program calls it.
bool refusedWhileRecording(Window* window, const SequencerState& state, unsigned icon = kMbIconError);

bool engineRunning(const SequencerState& state);
// Stops the engine at its next step; true when it was running. Never inside an EngineHalt,
// which puts `stopped` back when it ends.
bool stopEngine(SequencerState& state);
// Clears `stopped`: the engine plays from the song position.
void startEngine(SequencerState& state);
// The JACK transport is followed: the program's Play, Stop and locate move the transport,
// and the library moves the song with it.
bool followsJackTransport(const SequencerState& state);
// Places every player, the conductor and the song position at t with the engine halted;
// the position placed (t clamped to the last tick).
uint32_t locateEngine(SequencerState& state, uint32_t t);
// After a chain changed or a track moved in time: a running engine goes on from the song
// position with every track placed afresh; a stopped one is placed at its next start.
void resynchronise(SequencerState& state);

// Requests the engine performs and clears, each with the one bounded wait; false when the
// engine did not answer (no timer running, or one that stopped calling).
bool releaseAllNotes(SequencerState& state, WaitFunction wait = nullptr);
bool allNotesOff(SequencerState& state, WaitFunction wait = nullptr);
bool resetControllers(SequencerState& state, WaitFunction wait = nullptr);
// Silences one track of a player (0 pattern, 1 parallel, 2 takes).
bool releasePlayerTrack(SequencerState& state, uint8_t player, int track, WaitFunction wait = nullptr);
// Silences what MIDI thru played through the current track's settings.
bool releaseThru(SequencerState& state, WaitFunction wait = nullptr);
// The notes the take holds end at the song position: the keys let go while it does not
// listen (paused, or jumping) would leave it without their note-offs.
bool closeTakeNotes(SequencerState& state, WaitFunction wait = nullptr);

// One short message for the engine to send on a port (a note-on sounds for a moment, as a
// preview); a message still waiting to go out is let through first. Never inside an
// EngineHalt.
void postPreview(SequencerState& state, uint8_t status, uint8_t data1, uint8_t data2, uint8_t port,
                 WaitFunction wait = nullptr);

// The MIDI setup's requests: the device lists taken afresh (choices follow their devices'
// names), ports A, B and the input opened again by the names in the state block (the
// failures in deviceSetupResult), the periodic timer started again with timerDelayMs. Opening
// the built-in synthesizer loads its SoundFont, so these wait longer than the others.
bool listDevicesAfresh(SequencerState& state, WaitFunction wait = nullptr);
bool reopenDevices(SequencerState& state, WaitFunction wait = nullptr);
bool restartTimer(SequencerState& state, WaitFunction wait = nullptr);
