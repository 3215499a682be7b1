#pragma once
#include "platform/midi/transport_client.h"
#include "state/sequencer_state.h"

// The library's side of the JACK transport. The device thread opens the transport client
// when the program chooses follow or lead and closes it when it chooses off; the engine,
// in each turn, follows the transport (before its steps) or leads it (after them).

// Device thread, every turn.
void serveJackTransport(SequencerState& state);
// Device thread, as it ends.
void closeJackTransport(SequencerState& state);
// Engine turn, under the engine lock.
void followJackTransport(SequencerState& state);
void leadJackTransport(SequencerState& state);
// Engine turn, under the engine lock, before its steps: a song that starts while leading
// waits (less than a cycle beyond the output latency), or a count-in near its end moves by
// at most half a cycle, so that the song's first transport tick is heard as a cycle begins;
// the transport rolls from that tick's frame in that very cycle.
void startLeadingJackTransport(SequencerState& state);

// Test seam: a transport client of the test's own instead of the sound module's (nullptr
// gives the module's back). Call it while the transport is off.
void useTransportClient(midi::TransportClient* client);
