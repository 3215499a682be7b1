#include <vector>

#include "platform/midi/backend.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/sound_module.h"

namespace midi {

// The device lists follow this order: built-in synthesizer, JACK, ALSA, from the sound
// module, loaded here on the first listing. The loopback device has no devices outside
// tests; it comes first so that its numbers stay put while other clients come and go during
// a test.
std::span<MidiBackend* const> midiBackends() {
    static const std::vector<MidiBackend*> list = [] {
        std::vector<MidiBackend*> backends{&loopback::backend()};
        if (const SoundModule* module = soundModule())
            backends.insert(backends.end(), module->backends, module->backends + module->backendCount);
        return backends;
    }();
    return list;
}

}  // namespace midi
