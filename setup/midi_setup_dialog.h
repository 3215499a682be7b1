#pragma once
#include <string>

#include "dialogs/function_dialog.h"

// "MIDI / Memory Setup": the devices of ports A and B and of the input, listed afresh at
// each opening and chosen by name; the General MIDI channels of the mixer; the memory to
// allocate at the next start and the engine's timer period. True after OK.
bool midiSetupDialog(const DialogEnvironment& environment, bool (&generalMidiChannels)[kPortCount][kChannelCount]);
// The start-up hint when a device is missing, with why port A (else the input) did not open.
std::string setupHint(const SequencerState& state);

constexpr const char* kMidiSetupHint =
    "Choose MIDI Setup from the Options menu to set up your MIDI interface!\nSee \"Setting up MIDI\" in the help index.";
constexpr const char* kOpenFailedInput = "Can't open the requested MIDI input device!";
constexpr const char* kSetupNotAnswered =
    "The sequencer did not answer in time: the devices and the timer may not be set up yet. "
    "Open MIDI Setup again in a moment.";
constexpr const char* kMissingDeviceMark = " (not present)";
constexpr const char* kOpenFailedPortA = "Can't open the requested device for port A!";
constexpr const char* kPrepareFailedPortA = "Can't prepare MIDI Out A header!";
constexpr const char* kOpenFailedPortB = "Can't open the requested device for port B!";
constexpr const char* kPrepareFailedPortB = "Can't prepare MIDI Out B header!";
constexpr const char* kRestartForMemory = "You must quit and restart TAVELO\nto get the requested amount of events!";
constexpr const char* kManyEventsQuestion = "Do you realy need that many events?";
