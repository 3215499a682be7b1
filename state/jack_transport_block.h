#pragma once
#include <cstdint>

#include "state/shared_field.h"

// The JACK transport as the program and the library share it. Follow: the song starts,
// stops and moves with the transport, and the program's own Play, Stop and locate move the
// transport. Lead: the song drives the transport and reports bars, beats and tempo to it.
enum class JackTransportMode : uint8_t { off = 0, follow = 1, lead = 2 };
constexpr int kJackTransportModes = 3;

struct JackTransportBlock {
    Shared<uint8_t> mode;       // JackTransportMode, the program's choice
    Shared<uint8_t> connected;  // the library's transport client is on a server

    // The program's requests; the library performs each in its engine's turn and clears it.
    Shared<uint8_t> startRequest;   // follow: play as the transport rolls, starting it if it stands
    Shared<uint8_t> stopRequest;    // follow: stop the transport
    Shared<uint8_t> locateRequest;  // follow: move the transport to locateTick
    Shared<uint32_t> locateTick;
    // Follow: with the start request that follows it, a count-in plays alone until the song
    // reaches this tick, where the transport is started; 0 = no count-in.
    Shared<uint32_t> countInEnd;
    // The user wants TAVELO to lead although another client holds the timebase: the library
    // switches the mode to lead and takes the timebase from that client.
    Shared<uint8_t> takeTimebaseRequest;

    // The library's reports; the program clears each after acting on it.
    Shared<uint8_t> startReceived;   // the transport rolled: the song plays
    Shared<uint8_t> stopReceived;    // the transport stopped: the song has stopped
    Shared<uint8_t> locateReceived;  // the transport moved: the song was placed afresh
    // Lead: another client was the timebase master (refused) or took it (lost); the library
    // has switched the mode to follow. A midi::Timebase value; 0 = nothing to tell.
    Shared<uint8_t> timebaseTaken;
};

inline bool jackTransportIs(const JackTransportBlock& block, JackTransportMode mode) {
    return block.mode.load() == uint8_t(mode);
}
