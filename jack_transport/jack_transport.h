#pragma once
#include "platform/midi/transport_client.h"
#include "state/sequencer_state.h"
#include "transport/transport_control.h"

// The program's side of the JACK transport: the user's choice of off, follow or lead, which
// excludes external MIDI clock sync, and what the main window does when the library reports
// that the transport moved the song.

constexpr const char* kJackTransportChoices[kJackTransportModes] = {" Off", " Follow", " Lead"};
inline constexpr char kExternalSyncOffMessage[] =
    "JACK transport and external MIDI clock sync exclude each other:\nsync is now internal.";
inline constexpr char kJackTransportOffMessage[] =
    "JACK transport and external MIDI clock sync exclude each other:\nJACK transport is now off.";
inline constexpr char kTimebaseRefusedMessage[] =
    "Another program is the JACK transport's timebase master:\nTAVELO follows the transport.";
inline constexpr char kTakeTimebaseQuestion[] =
    "Another program is the JACK transport's timebase master.\nShould TAVELO take the timebase and lead?\n"
    "(No: TAVELO follows the transport.)";
inline constexpr char kTimebaseLostMessage[] =
    "Another program has taken the JACK transport's timebase:\nTAVELO follows the transport from now on.";

// Chooses the mode; when that switches external sync off (the engine going back to the
// fixed tempo), the message to tell the user (nullptr otherwise).
const char* chooseJackTransport(SequencerState& state, JackTransportMode mode, int fixedTempoHundredths);
// External sync is being switched on: when that switches the JACK transport off, the
// message to tell the user (nullptr otherwise).
const char* externalSyncChosen(SequencerState& state);

// Leading was asked, but another program holds the timebase (refused) or took it (lost):
// which, once (notAsked otherwise). The mode is follow by then.
midi::Timebase timebaseTaken(SequencerState& state);
// What to tell the user of it (nullptr for nothing).
const char* timebaseTakenMessage(midi::Timebase taken);
// The user says TAVELO leads all the same: it takes the timebase from the other program.
void takeTimebase(SequencerState& state);

// Every 10 ms beside the transport's periodic update: the song that the transport started,
// stopped or moved is shown so, a recording stopped by it is stored, and the controllers at
// the new place are chased.
TransportShown jackTransportUpdate(Transport& transport);
