/*
 * Exported with C linkage so it can be looked up by name: it records the caller's millisecond
 * clock and client name, then returns one table of backends (synthesizer, JACK, ALSA), the offline
 * synthesizer factory, the SoundFont accessor and the JACK transport client.
 */
#include "platform/midi/alsa/alsa_backend.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/jack/jack_transport.h"
#include "platform/midi/module/sound_client_name.h"
#include "platform/midi/module/sound_clock.h"
#include "platform/midi/sound_module.h"
#include "platform/midi/synth/offline_synth.h"
#include "platform/midi/synth/synth_backend.h"

namespace {

std::unique_ptr<midi::OfflineRenderer> makeOfflineSynth() { return std::make_unique<midi::synth::OfflineSynth>(); }

}  // namespace

extern "C" const midi::SoundModule* tavSoundModule(uint32_t (*clockMs)(), const char* clientName) {
    midi::setSoundClock(clockMs);
    midi::setSoundClientName(clientName);
    // The arrays are built on the first call only, while each call still replaces the clock and
    // the name.
    static midi::MidiBackend* const backends[] = {&midi::synth::backend(), &midi::jack::backend(),
                                                  &midi::alsa::backend()};
    static const midi::SoundModule module{backends, std::size(backends), makeOfflineSynth, midi::synth::soundFont,
                                           midi::jack::transportClient};
    return &module;
}
