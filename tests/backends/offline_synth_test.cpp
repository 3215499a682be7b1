/*
 * Checks that the offline synthesizer renders the same samples with two render threads as with
 * one, using overlapping notes spread over both ports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/midi/synth/offline_synth.h"
#include "platform/midi/synth/synth_backend.h"

namespace {

using midi::synth::OfflineSynth;

constexpr uint32_t kRate = 44100;

// A chord on both ports with a controller change in between, rendered in long stretches.
std::vector<float> renderChords(OfflineSynth& synth) {
    // Eight keys, 48 to 69 in steps of three, start 700 frames apart (key 51 at 2100), are held
    // 30000 frames each, and alternate between port 0 and port 1 by parity.
    for (uint8_t key = 48; key < 72; key += 3) {
        const uint8_t on[] = {0x90, key, 100};
        const uint8_t off[] = {0x80, key, 64};
        const uint64_t start = uint64_t(key - 48) * 700;
        synth.play(start, key % 2, on, sizeof on);
        synth.play(start + 30000, key % 2, off, sizeof off);
    }
    const uint8_t pan[] = {0xB0, 10, 20};
    // The pan change at frame 9000 falls while several notes are sounding.
    synth.play(9000, 0, pan, sizeof pan);
    std::vector<float> left(kRate), right(kRate);
    constexpr uint32_t kStretch = 4410;
    // Ten stretches of 4410 frames fill exactly one second at 44100 Hz.
    for (uint32_t done = 0; done < kRate; done += kStretch)
        synth.render(left.data() + done, right.data() + done, kStretch);
    // Appending the right channel after the left lets one comparison cover both channels.
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The renderer's threads share out the voices; the sound must not depend on how many there are.
TEST(OfflineSynthThreads, TwoThreadsRenderTheSameSamplesAsOne) {
    OfflineSynth one, two;
    if (!one.open(midi::synth::kDefaultSoundFont, kRate)) GTEST_SKIP() << "no General MIDI SoundFont installed";
    ASSERT_TRUE(two.open(midi::synth::kDefaultSoundFont, kRate, 2));
    const std::vector<float> single = renderChords(one);
    const std::vector<float> threaded = renderChords(two);
    double energy = 0;
    for (float sample : single) energy += double(sample) * sample;
    // The energy check keeps the comparison from passing on two silent renders.
    ASSERT_GT(energy, 1.0) << "the chords sound";
    ASSERT_EQ(single.size(), threaded.size());
    size_t differing = 0;
    for (size_t i = 0; i < single.size(); ++i) differing += std::fabs(single[i] - threaded[i]) > 1e-6f;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
