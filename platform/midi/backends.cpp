#include "platform/midi/backend.h"
#include "platform/midi/alsa/alsa_backend.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/synth/synth_backend.h"

namespace midi {

// The device lists follow this order: built-in synthesizer, JACK, ALSA. The loopback device
// has no devices outside tests; it comes first so that its numbers stay put while other
// clients come and go during a test.
std::span<MidiBackend* const> midiBackends() {
    static MidiBackend* const list[] = {&loopback::backend(), &synth::backend(), &jack::backend(), &alsa::backend()};
    return list;
}

}  // namespace midi
