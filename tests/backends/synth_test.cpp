/*
 * Tests the offline synthesizer and the synthesizer output device. They cover sample-accurate note
 * starts, sample order for messages queued out of order, separate channels per port, malformed
 * messages, a missing SoundFont, the device's place in the output list and opening it on a JACK
 * server. Tests that need the default SoundFont skip when it is absent.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/midi/devices.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/synth/offline_synth.h"
#include "platform/midi/synth/synth_backend.h"
#include "platform/midi/timer.h"

namespace {

using midi::synth::OfflineSynth;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBlock = 256;

// Renders `frames` in blocks and returns the left channel.
std::vector<float> renderLeft(OfflineSynth& synth, uint32_t frames) {
    std::vector<float> left(frames), right(frames);
    for (uint32_t done = 0; done < frames; done += kBlock) {
        // The last block is cut short: for 4196 frames, sixteen blocks of 256 cover 4096 and the
        // seventeenth renders the remaining 100.
        const uint32_t n = std::min(kBlock, frames - done);
        synth.render(left.data() + done, right.data() + done, n);
    }
    return left;
}

// Returns the index of the first sample louder than 1e-6, or -1 when all of them are quieter.
long firstSound(const std::vector<float>& samples) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-6f) return long(i);
    return -1;
}

struct Synth : ::testing::Test {
    void SetUp() override {
        if (!synth.open(midi::synth::kDefaultSoundFont, kRate)) GTEST_SKIP() << "no General MIDI SoundFont installed";
    }
    OfflineSynth synth;
};

// A note starts sounding at its sample, to FluidSynth's 64-sample block, wherever the
// render blocks fall.
TEST_F(Synth, NoteSoundsFromItsSample) {
    const uint8_t noteOn[] = {0x90, 60, 100};
    // The starts fall on and around the 256-frame render block edges, so a block edge cannot shift
    // the onset.
    const uint64_t starts[] = {0, 100, 255, 256, 1000, 4410, 10000};
    for (uint64_t start : starts) {
        // Each start gets its own synthesizer, so no earlier note is still sounding.
        OfflineSynth fresh;
        ASSERT_TRUE(fresh.open(midi::synth::kDefaultSoundFont, kRate));
        fresh.play(start, 0, noteOn, sizeof noteOn);
        const std::vector<float> left = renderLeft(fresh, uint32_t(start) + 4096);
        const long first = firstSound(left);
        ASSERT_GE(first, 0) << start;
        EXPECT_GE(first, long(start)) << "sounded before its sample";
        // The allowance is FluidSynth's 64-sample block plus a margin of 16 samples.
        EXPECT_LT(first, long(start) + 64 + 16) << start;
    }
}

TEST_F(Synth, MessagesPlayedOutOfOrderSoundInSampleOrder) {
    const uint8_t noteOn[] = {0x90, 64, 110};
    const uint8_t noteOff[] = {0x80, 64, 0};
    // The note-off is queued before the note-on; the synthesizer must still start the note at 2000
    // and release it at 20000.
    synth.play(20000, 0, noteOff, sizeof noteOff);
    synth.play(2000, 0, noteOn, sizeof noteOn);
    const std::vector<float> left = renderLeft(synth, 2 * kRate);
    const long first = firstSound(left);
    EXPECT_GE(first, 2000);
    EXPECT_LT(first, 2000 + 80);
    // Released: the tail dies away well before two seconds.
    float lastEnergy = 0;
    // Sums the energy of the last 4410 samples, the final tenth of a second.
    for (size_t i = left.size() - 4410; i < left.size(); ++i) lastEnergy += left[i] * left[i];
    EXPECT_LT(lastEnergy, 1e-6f);
}

TEST_F(Synth, PortBPlaysOnItsOwnChannels) {
    // Volume 0 on port A's channel 1 must not silence port B's channel 1.
    const uint8_t silence[] = {0xB0, 7, 0};
    const uint8_t noteOn[] = {0x90, 60, 100};
    // Port 0's channel 1 gets volume 0 while the note plays on port 1.
    synth.play(0, 0, silence, sizeof silence);
    synth.play(0, 1, noteOn, sizeof noteOn);
    EXPECT_GE(firstSound(renderLeft(synth, 4096)), 0);

    OfflineSynth muted;
    ASSERT_TRUE(muted.open(midi::synth::kDefaultSoundFont, kRate));
    // Here the volume change and the note share port 1, so the note must stay silent.
    muted.play(0, 1, silence, sizeof silence);
    muted.play(0, 1, noteOn, sizeof noteOn);
    EXPECT_EQ(firstSound(renderLeft(muted, 4096)), -1);
}

TEST_F(Synth, DamagedMessagesAreHarmless) {
    // Each entry is empty, lacks a status byte, is cut short or is a non-note message; none forms
    // a complete note-on.
    const std::vector<std::vector<uint8_t>> messages = {
        {},  {0x40, 0x40}, {0x90}, {0x90, 60}, {0xF0, 0x7E}, {0xF0, 0xF7}, {0xF7}, {0xE0, 0xFF, 0xFF}, {0xFE}, {0xF3, 1},
    };
    // All of them are queued at frame 10, and rendering must go on without producing sound.
    for (const auto& bytes : messages) synth.play(10, 0, bytes.data(), bytes.size());
    EXPECT_EQ(firstSound(renderLeft(synth, 2048)), -1) << "none of them is a note";
}

TEST(SynthOpen, MissingSoundFontRefusedAndRendersSilence) {
    OfflineSynth synth;
    EXPECT_FALSE(synth.open("/nonexistent/none.sf2", kRate));
    const uint8_t noteOn[] = {0x90, 60, 100};
    synth.play(0, 0, noteOn, sizeof noteOn);
    // Prefilling with 1.0 proves that render writes silence rather than leaving the buffers
    // untouched.
    std::vector<float> left(512, 1.0f), right(512, 1.0f);
    synth.render(left.data(), right.data(), 512);
    EXPECT_EQ(firstSound(left), -1);
    // The frame count still advances by the rendered frames although no SoundFont was opened.
    EXPECT_EQ(synth.renderedFrames(), 512u);
}

// Output indices whose caps cannot be read are left out of the list.
std::vector<std::string> outputNames() {
    std::vector<std::string> names;
    const int count = midi::outputCount();
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        if (midi::outputCaps(i, caps)) names.push_back(caps.productName);
    }
    return names;
}

TEST(SynthDevice, ListedFirstWhileItsSoundFontExists) {
    // A SoundFont path that does not exist removes the synthesizer from the output list.
    midi::synth::setSoundFont("/nonexistent/none.sf3");
    const std::vector<std::string> without = outputNames();
    EXPECT_EQ(std::find(without.begin(), without.end(), midi::synth::kSynthDeviceName), without.end());
    // An empty path selects the default SoundFont again.
    midi::synth::setSoundFont("");
    EXPECT_EQ(midi::synth::soundFont(), midi::synth::kDefaultSoundFont);
    if (access(midi::synth::kDefaultSoundFont, R_OK) != 0) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const std::vector<std::string> with = outputNames();
    ASSERT_FALSE(with.empty());
    EXPECT_EQ(with[0], midi::synth::kSynthDeviceName);
}

// With a JACK server the synthesizer plays into it; without any audio output the open
// fails at once and the port stays silent.
TEST(SynthDevice, OpensOnJackAndBothPortsShareIt) {
    if (access(midi::synth::kDefaultSoundFont, R_OK) != 0) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const std::vector<std::string> names = outputNames();
    const int device = int(std::find(names.begin(), names.end(), midi::synth::kSynthDeviceName) - names.begin());
    MidiHandle a = midi::openOutput(device, midi::PortRole::portA, nullptr, 0);
    // A sample rate of 0 means no JACK server is reachable; the port opened above is closed before
    // skipping.
    if (midi::jack::serverSampleRate() == 0) {
        if (a) midi::closeOutput(a);
        GTEST_SKIP() << "no JACK server; audio output here: " << (a ? "yes" : "none");
    }
    ASSERT_NE(a, 0);
    MidiHandle b = midi::openOutput(device, midi::PortRole::portB, nullptr, 0);
    EXPECT_NE(b, 0);
    // A second open of a role that is already in use returns 0.
    EXPECT_EQ(midi::openOutput(device, midi::PortRole::portA, nullptr, 0), 0) << "port A plays on it already";
    EXPECT_EQ(midi::openOutput(device, midi::PortRole::portB, nullptr, 0), 0) << "port B plays on it already";
    // The note starts on port A now and is stopped 50 ms later on port B, through the same
    // synthesizer.
    EXPECT_TRUE(midi::sendShort(a, 0x90, 60, 100, stampAtMs(midi::msClock())));
    EXPECT_TRUE(midi::sendShort(b, 0x80, 60, 0, stampAtMs(midi::msClock() + 50)));
    midi::closeOutput(a);
    midi::closeOutput(b);
    // Once both ports are closed, port B alone can open the device again.
    MidiHandle again = midi::openOutput(device, midi::PortRole::portB, nullptr, 0);
    EXPECT_NE(again, 0) << "opens again after both closed, port B alone";
    midi::closeOutput(again);
}

}  // namespace
