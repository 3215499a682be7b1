#pragma once
#include <cmath>
#include <cstdint>

#include "platform/midi/transport_client.h"

// The JACK transport client, "tavelo-transport" (or the given client name with
// "-transport"): it has no ports; its process callback watches the transport, performs the
// requests and, when leading, answers as the timebase master.

namespace midi::jack {

// Bar, beat and tick of the lead position carried on to `frame` (when the transport rolls or
// the song plays; otherwise the song's own position), and the meter and tempo there.
struct BarBeatTick {
    int32_t bar;
    int32_t beat;
    int32_t tick;
    double barStartTick;  // ticks of the whole bars before it, in the bar's own length
    int32_t beatsPerBar;
    int32_t beatType;
    int32_t ticksPerBeat;
    double quartersPerMinute;
};
BarBeatTick leadBarBeatTick(const LeadPosition& lead, uint32_t frame, uint32_t sampleRate, bool moving);

TransportClient& transportClient();

}  // namespace midi::jack
