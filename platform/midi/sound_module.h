#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/midi/backend.h"
#include "platform/midi/transport_client.h"

// The sound systems (ALSA, JACK, FluidSynth) live in a module of their own, libtav_sound.so,
// loaded the first time a device list or the synthesizer is needed: a command that only
// converts files never loads them.

namespace midi {

// The built-in synthesizer without a device: messages in at their sample, sound out.
class OfflineRenderer {
public:
    virtual ~OfflineRenderer() = default;
    // False when the SoundFont cannot be loaded. cpuCores > 1 renders the voices on that many
    // threads, which pays off when render() is asked for thousands of frames at a time.
    virtual bool open(const std::string& soundFont, uint32_t sampleRate, int cpuCores) = 0;
    // Queues a message for the sample (counted from the first rendered one); port 0 plays on
    // channels 0..15, port 1 on 16..31. A sample already rendered means the next one.
    virtual void play(uint64_t sample, int port, const uint8_t* bytes, size_t size) = 0;
    // Writes the next `frames` samples of each channel.
    virtual void render(float* left, float* right, uint32_t frames) = 0;
    virtual uint64_t renderedFrames() const = 0;
};

struct SoundModule {
    MidiBackend* const* backends;  // in list order: built-in synthesizer, JACK, ALSA
    size_t backendCount;
    std::unique_ptr<OfflineRenderer> (*makeOfflineSynth)();
    std::string (*soundFont)();
    TransportClient& (*jackTransport)();
};

// The module's one entry point; the clock is the library's msClock, the name that of
// setClientName.
using SoundModuleEntry = const SoundModule* (*)(uint32_t (*clockMs)(), const char* clientName);
constexpr char kSoundModuleEntry[] = "tavSoundModule";

// The name the module's clients take on the sound servers ("" = their own); it counts for
// clients made after the module is loaded.
void setClientName(const char* name);

// Loads the module on the first call; nullptr when it cannot be loaded.
const SoundModule* soundModule();

}  // namespace midi
