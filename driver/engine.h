#pragma once
// driver: the library: event pool, devices and output, the engine and MIDI input, above the
// song model it plays.
#include <cstdint>

#include "state/sequencer_state.h"
#include "platform/midi/devices.h"

// The playback engine's parts, shared among its files. Engine thread only, under the
// engine lock.

constexpr uint32_t kStepMs = 2;
constexpr int kHousekeepingSteps = 11;
constexpr uint32_t kClockTicks = 8;  // ticks between MIDI clocks (24 to the quarter note)

// Time grid. The accumulator stands at positionAccumulator at nextDueTime and moved by the
// increment of the last step during the 2 ms before it.
// Ideal time of a tick in microseconds on the msClock time line.
uint64_t tickTimeUs(const SequencerState& state, uint32_t tick);
// Song position (ticks) heard at an arrival time: the grid time arrival - output latency.
uint32_t positionAtArrival(const SequencerState& state, uint64_t arrivalUs);
void setLastIncrement(uint32_t increment);
// The speed becomes `increment` from tick `from` on: the part of the last step already run
// past `from` is counted again at the new speed, so a tempo change falls on its own tick.
void changeSpeed(SequencerState& state, uint32_t from, uint32_t increment);

// One tick of every player; false when the transport stopped inside it.
bool playTick(SequencerState& state);
void playPlayer(SequencerState& state, MidiStamp stamp, int player);

// Playing-note lists and sustain.
void notePlayed(SequencerState& state, int player, int track, uint8_t status, uint8_t velocity);
void releaseTrackNotes(SequencerState& state, MidiStamp stamp, int player, int track);
void releaseAllPlayers(SequencerState& state, MidiStamp stamp);
void trackSustain(uint8_t port, uint8_t status, uint8_t value);
void releaseSustain(SequencerState& state, MidiStamp stamp);
// The notes the players sound on the port and its sustain.
void releasePort(SequencerState& state, MidiStamp stamp, uint8_t port);

// Cycle, punch and takes.
void punchIn(SequencerState& state);
void punchOut(SequencerState& state);
// False when it stopped the transport.
bool cycleCheck(SequencerState& state, MidiStamp stamp);

// Song mode. False when the song ended.
bool songAdvance(SequencerState& state, MidiStamp stamp);
void seekTrack(const SequencerState& state, TrackSlot& slot, uint32_t t);

// Conductor chains.
void applyTempoRecords(SequencerState& state);
void applySignatureRecord(SequencerState& state);

void beatCounterAndClick(SequencerState& state, MidiStamp stamp);

// External clock: 0xF8, 0xFA, 0xFB, 0xFC from the input, arrived at arrivalUs (the
// engine's time now for kQueuedByLibrary).
void externalRealTime(SequencerState& state, uint8_t byte, uint64_t arrivalUs);

// Housekeeping requests and the preview note (every 11th step), and the chase send.
void runHousekeeping(SequencerState& state, uint32_t nowMs);
// Serves lostPortReleaseRequest: everything sounding on each port named ends.
void releaseLostPorts(SequencerState& state, MidiStamp stamp);
void sendChase(SequencerState& state, MidiStamp stamp);

// True while the engine runs the steps of a stall it resynchronises past: their notes are
// not sent.
bool engineCatchingUp();
// Resynchronisations since the library loaded.
uint32_t engineResyncs();
// Engine turns that took longer than the timer period, since the library loaded.
uint32_t engineLongTurns();
// Engine turns skipped because the engine lock was taken, since the library loaded.
uint32_t engineSkippedTurns();

// Forgets the engine's private state (library start).
void resetEngine();
void resetSustain();
void resetExternalClock();
void resetPreview();
