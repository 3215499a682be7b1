#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/sound_module.h"

// The built-in synthesizer without an audio device: messages are queued at the sample they
// belong to and come out of render() in order, as fast as the processor allows.
namespace midi::synth {

class SynthCore;

class OfflineSynth final : public OfflineRenderer {
public:
    OfflineSynth();
    ~OfflineSynth() override;

    bool open(const std::string& soundFont, uint32_t sampleRate, int cpuCores = 1) override;
    void play(uint64_t sample, int port, const uint8_t* bytes, size_t size) override;
    void render(float* left, float* right, uint32_t frames) override;
    uint64_t renderedFrames() const override { return rendered_; }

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
