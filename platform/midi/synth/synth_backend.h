#pragma once
#include <string>

#include "platform/midi/backend.h"

// "Built-in synthesizer": FluidSynth with a General MIDI SoundFont, played through the
// system's audio output (a JACK server when one answers, else PulseAudio, else ALSA). One
// output device; ports A and B may both open it, port A playing on channels 0..15 and port B
// on 16..31 of one synthesizer. Messages sound at the sample of their stamp, to FluidSynth's
// 64-sample block. Listed when the SoundFont file exists; opening fails (the device is
// missing) when no audio output starts, so a machine without sound never waits on it.

namespace midi::synth {

constexpr char kSynthDeviceName[] = "Built-in synthesizer";
constexpr char kDefaultSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The SoundFont (.sf2 or .sf3) the next open loads; "" = the default.
void setSoundFont(const std::string& path);
std::string soundFont();

MidiBackend& backend();

}  // namespace midi::synth
