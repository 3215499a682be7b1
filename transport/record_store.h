#pragma once
#include <cstdint>

#include "transport/record_takes.h"
#include "transport/transport.h"

constexpr const char* kInternalRecordingQuestion =
    "This is an INTERNAL RECORDING!\nAll sounding tracks will be\nrecorded to current track!\nIs this what you "
    "want?\nNO will turn it off!";
constexpr const char* kLocatorsOutsideQuestion = "Locators are outside current arrange position!\nStart recording anyway?";
constexpr const char* kOverdubQuestion = "Record will delete old track! Use overdub instead?";
constexpr const char* kSysexIncompleteMessage = "SYS EX message incomplete!\nRecording will not be stored!";
constexpr const char* kNoMemoryLeftMessage =
    "No memory left! Increase the requested memory\namount with MIDI/Memory Setup.";
constexpr const char* kRecordedName = " recorded ";
constexpr const char* kMixerDataName = "mixer data";

// Space and the Record button: starts a recording at the position (armed while stopped),
// or ends the one running. shiftHeld makes it a manual punch-in.
void recordToggle(Transport& transport, bool shiftHeld);
// Clears the recording switches and stores what was recorded.
void endRecording(Transport& transport);
// Turns what the engine recorded behind the pool's first free slot into the chain of the
// track, and ends the recording.
void storeRecording(Transport& transport, int pattern, int track);
// B: mutes the latest take still sounding.
void dropLastTake(Transport& transport);

// The "Internal Recording" dialog: source 1 = port A, 2 = port B. Switching on keeps thru,
// "Reset On Stop" and the click in transport.internalSaved and clears them; off brings them back.
void setInternalRecording(Transport& transport, bool on, uint8_t source);
