#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "platform/midi/devices.h"

// Every way the library sends MIDI. All sending happens under the engine lock; each message
// goes out at the stamp it is given.

// Output is delivered this long after its tick's ideal time: longer than a timer period, one
// 2-ms step and a JACK period (256 frames at 48 kHz), so that a callback running at its
// period still stamps into a cycle the backend has not yet played.
constexpr uint32_t kOutputLatencyMs = 20;

// Sends if the port (0 = A, otherwise B) is open, then keeps the port's sent values.
void sendShort(SequencerState& state, MidiStamp stamp, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2);
// As sendShort, after putting the message into the byte queue when the port is recorded.
void sendAndEcho(SequencerState& state, MidiStamp stamp, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2);
// Sends if the port is open; no bookkeeping.
void sendUntracked(SequencerState& state, MidiStamp stamp, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2);
// Sends the port's bank, program and mixer values again, each that went out before: a
// device opened anew plays on with the same sounds.
void resendPortValues(SequencerState& state, MidiStamp stamp, uint8_t port);
// Keeps the mixer's sent values of the port for a message that went out.
void trackSent(SequencerState& state, uint8_t port, uint8_t status, uint8_t data1, uint8_t data2);
// Sends the system-exclusive message at the slot's play record on `outputPort`, in chunks
// of at most 1000 bytes, and leaves the play record on the message's last record.
void sendSysex(SequencerState& state, MidiStamp stamp, TrackSlot& slot);
