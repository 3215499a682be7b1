#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The built-in synthesizer without an audio device: messages are queued at the sample they
// belong to and come out of render() in order, as fast as the processor allows.
namespace midi::synth {

class SynthCore;

class OfflineSynth {
public:
    OfflineSynth();
    ~OfflineSynth();

    // False when the SoundFont cannot be loaded. cpuCores > 1 renders the voices on that many
    // threads, which pays off when render() is asked for thousands of frames at a time.
    bool open(const std::string& soundFont, uint32_t sampleRate, int cpuCores = 1);
    // Queues a message for the sample (counted from the first rendered one); port 0 plays on
    // channels 0..15, port 1 on 16..31. A sample already rendered means the next one.
    void play(uint64_t sample, int port, const uint8_t* bytes, size_t size);
    // Writes the next `frames` samples of each channel.
    void render(float* left, float* right, uint32_t frames);
    uint64_t renderedFrames() const { return rendered_; }

private:
    struct Pending {
        uint64_t sample;
        int port;
        std::vector<uint8_t> bytes;
    };
    std::unique_ptr<SynthCore> core_;
    std::vector<Pending> pending_;  // in sample order; equal samples in the order played
    uint64_t rendered_ = 0;
};

}  // namespace midi::synth
