/*
 * Renders the built-in synthesizer offline. play() keeps messages in a queue sorted by sample.
 * render() walks that queue, synthesizing sound up to each due message, applying it, then filling
 * the rest of the block.
 */
#include "platform/midi/synth/offline_synth.h"

#include <algorithm>
#include <cstring>

#include "platform/midi/synth/synth_core.h"
#include "platform/midi/synth/synth_messages.h"

namespace midi::synth {

OfflineSynth::OfflineSynth() : core_(std::make_unique<SynthCore>()) {}
OfflineSynth::~OfflineSynth() = default;

bool OfflineSynth::open(const std::string& soundFont, uint32_t sampleRate, int cpuCores) {
    return core_->load(soundFont, double(sampleRate), cpuCores);
}

void OfflineSynth::play(uint64_t sample, int port, const uint8_t* bytes, size_t size) {
    // upper_bound places the message after every queued one with the same sample, so equal samples
    // keep the order in which they were played.
    auto later = std::upper_bound(pending_.begin(), pending_.end(), sample,
                                  [](uint64_t s, const Pending& p) { return s < p.sample; });
    pending_.insert(later, Pending{sample, port, std::vector<uint8_t>(bytes, bytes + size)});
}

void OfflineSynth::render(float* left, float* right, uint32_t frames) {
    std::memset(left, 0, frames * sizeof(float));
    std::memset(right, 0, frames * sizeof(float));
    // Without a loaded SoundFont the block stays silent, but the count still advances so later
    // samples keep their positions.
    if (!core_->loaded()) {
        rendered_ += frames;
        return;
    }
    uint32_t done = 0;
    size_t applied = 0;
    for (; applied < pending_.size(); ++applied) {
        const Pending& message = pending_[applied];
        if (message.sample >= rendered_ + frames) break;
        // A message whose sample has already passed sounds at the block's start; e.g. rendered_
        // 1000 and sample 1010 give at 10.
        const uint32_t at = message.sample > rendered_ ? uint32_t(message.sample - rendered_) : 0;
        if (at > done) {
            core_->addSound(left + done, right + done, at - done);
            done = at;
        }
        applyMessage(core_->synth(), message.bytes.data(), message.bytes.size(), message.port * kPortChannels);
    }
    pending_.erase(pending_.begin(), pending_.begin() + long(applied));
    core_->addSound(left + done, right + done, frames - done);
    rendered_ += frames;
}

}  // namespace midi::synth
