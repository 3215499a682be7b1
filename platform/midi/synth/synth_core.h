#pragma once
#include <cstdint>
#include <string>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

// One FluidSynth synthesizer with a SoundFont loaded and 32 channels (two ports of 16).
namespace midi::synth {

constexpr int kPortChannels = 16;
constexpr int kSynthChannels = 2 * kPortChannels;

class SynthCore {
public:
    SynthCore() = default;
    ~SynthCore();
    SynthCore(const SynthCore&) = delete;
    SynthCore& operator=(const SynthCore&) = delete;

    // False when the SoundFont cannot be loaded; nothing is left open then. With more than
    // one core FluidSynth renders its voices on that many threads.
    bool load(const std::string& soundFont, double sampleRate, int cpuCores = 1);
    void close();
    bool loaded() const { return synth_ != nullptr; }
    fluid_settings_t* settings() const { return settings_; }
    fluid_synth_t* synth() const { return synth_; }

    // Adds `frames` of stereo sound (effects mixed in) to the two buffers.
    void addSound(float* left, float* right, uint32_t frames);

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

// Keeps FluidSynth from printing its messages; once per process.
void silenceSynthLog();

}  // namespace midi::synth
