#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/backend.h"

// JACK MIDI: one client "tavelo" with ports port_a and port_b (out) and input (in).
// A device is another client's MIDI port, named "client:port" as JACK names it: the output
// devices are the ports we can write to (a synthesizer's input), the input devices the ports
// we can read from. Opening an output for port A connects port_a to the device, for port B
// port_b, whatever the other has; opening the input connects the device to our input. While
// an output's device is away (its program quit) the port plays on to its other connections,
// and connects to the device again when asked. Messages go out at the frame
// that matches their stamp; what arrives at the input reaches its sink on a thread of its
// own, never on JACK's. Without a reachable server (JACK_DEFAULT_SERVER is honoured, none is
// started) the lists are empty. When the server goes away the open devices stay open, drop
// what is sent and report themselves lost; the next listing or open starts afresh on
// whatever server answers then. Clients and ports coming and going are counted as device
// changes from JACK's notifications. Our ports' connections, whoever made them, can be
// read for remembering and made again.

namespace midi::jack {

// Other clients' ports, without our own client's ("client:" prefix).
std::vector<std::string> foreignPorts(const std::vector<std::string>& ports, const std::string& ownClient);

// Our client's name as the server gave it ("tavelo", or "tavelo-01" beside another copy);
// "" when no server answers.
std::string clientName();
// The server's sample rate; 0 when no server answers.
uint32_t serverSampleRate();

// What the process thread saw of the output since the library loaded, for the timing
// harness: how many messages came late, whether the sender or the server held them up,
// and how far the server's period clock strayed from the real time.
struct OutputTiming {
    uint64_t messages;       // written into a period
    uint64_t late;           // more than a frame after their due time
    uint64_t lateOnArrival;  // of those, put into the ring only after they were due
    int64_t worstLateUs;
    uint64_t dropped;        // the ring was full
    uint64_t xruns;
    int64_t clockAheadUs;    // most a period ran before its own start time
    int64_t clockBehindUs;   // most a period ran after it
};
OutputTiming outputTiming();

MidiBackend& backend();

}  // namespace midi::jack
