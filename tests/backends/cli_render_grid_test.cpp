#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/midi/synth/synth_backend.h"
#include "tests/support/cli_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double kSampleRate = 44100;
constexpr double kLatencySeconds = 0.020;
constexpr int kSynthBlock = 64;  // FluidSynth starts a note at the next block of 64 samples
constexpr double kSongSeconds = 30;

void appendDelta(Bytes& out, uint32_t delta) {
    Bytes groups{uint8_t(delta & 0x7F)};
    while (delta >>= 7) groups.push_back(uint8_t(0x80 | (delta & 0x7F)));
    out.insert(out.end(), groups.rbegin(), groups.rend());
}

// A click a beat (a wood block on the drum channel) at 192 ticks a quarter, with the tempo as
// other programs write it: the microseconds a quarter rounded.
Bytes clickMidiFile(int bpm) {
    const uint32_t us = uint32_t(std::lround(60e6 / bpm));
    Bytes events{0x00, 0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)};
    const int clicks = int(kSongSeconds * bpm / 60);
    for (int i = 0; i < clicks; ++i) {
        appendDelta(events, i == 0 ? 0 : 144);
        events.insert(events.end(), {0x99, 76, 110});
        appendDelta(events, 48);
        events.insert(events.end(), {0x89, 76, 0});
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    const uint32_t size = uint32_t(events.size());
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 192, 'M', 'T', 'r', 'k',
               uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

// The left channel of a 16-bit stereo wave file.
std::vector<int16_t> leftChannel(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> left;
    for (size_t at = 44; at + 4 <= file.size(); at += 4) left.push_back(int16_t(file[at] | file[at + 1] << 8));
    return left;
}

// The first sample of each click: where the sound first passes 30 % of its loudest, then
// half a beat of quiet for the click's own ring.
std::vector<size_t> clickOnsets(const std::vector<int16_t>& samples, double beatSamples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    std::vector<size_t> onsets;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(int(samples[i])) > peak * 3 / 10) {
            onsets.push_back(i);
            i += size_t(beatSamples / 2);
        }
    return onsets;
}

// Every click of a rendered song sounds within one synthesizer block of its exact place on the
// grid of the song's tempo, at the end of the song as at its start: no drift, no wander.
TEST(CliRender, ClicksStayOnTheExactGridOfTheirTempo) {
    if (access(midi::synth::kDefaultSoundFont, R_OK) != 0) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavelo_render_grid_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const int bpm : {120, 97, 33}) {
        const std::string name = "CLICK" + std::to_string(bpm);
        const std::string mid = (folder / (name + ".MID")).string(), song = (folder / (name + ".SNG")).string(),
                          wav = (folder / (name + ".WAV")).string();
        const Bytes midi = clickMidiFile(bpm);
        std::ofstream(mid, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()), long(midi.size()));
        ASSERT_EQ(runCli("convert " + mid + " " + song).status, 0);
        ASSERT_EQ(runCli("render " + song + " " + wav).status, 0);

        const double beatSamples = 60.0 / bpm * kSampleRate;
        const std::vector<size_t> onsets = clickOnsets(leftChannel(wav), beatSamples);
        const size_t clicks = size_t(kSongSeconds * bpm / 60);
        ASSERT_EQ(onsets.size(), clicks) << bpm << " bpm";
        // Lateness of each click behind its exact time: the same sound has the same attack, so
        // the spread is the placement error, at most a block.
        double earliest = 1e9, latest = -1e9;
        for (size_t k = 0; k < onsets.size(); ++k) {
            const double late = double(onsets[k]) - (kLatencySeconds * kSampleRate + double(k) * beatSamples);
            earliest = std::min(earliest, late);
            latest = std::max(latest, late);
        }
        EXPECT_GE(earliest, 0) << bpm << " bpm: no click before its time";
        EXPECT_LE(latest - earliest, kSynthBlock + 2) << bpm << " bpm: clicks from " << earliest << " to " << latest
                                                      << " samples behind the grid";
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
