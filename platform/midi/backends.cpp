#include "platform/midi/backend.h"
#include "platform/midi/alsa/alsa_backend.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/synth/synth_backend.h"

namespace midi {

// The device lists follow this order: built-in synthesizer, JACK, ALSA, then the loopback
// device, which has no devices outside tests.
std::span<MidiBackend* const> midiBackends() {
    static MidiBackend* const list[] = {&synth::backend(), &jack::backend(), &alsa::backend(), &loopback::backend()};
    return list;
}

}  // namespace midi
