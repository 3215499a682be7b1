#pragma once
#include <cstddef>
#include <cstdint>

typedef struct _fluid_synth_t fluid_synth_t;

// Plays one complete MIDI message on a FluidSynth synthesizer. channelBase shifts the
// channel, so that two ports share one 32-channel synthesizer (port B on 16..31).
namespace midi::synth {

void applyMessage(fluid_synth_t* synth, const uint8_t* bytes, size_t size, int channelBase);

}  // namespace midi::synth
