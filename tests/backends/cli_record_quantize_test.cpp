#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/song_file.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"

namespace {

constexpr int kQuarters = 4;
constexpr uint8_t kKeptKey = 30;  // the note the song brings along

struct Recorded {
    bool done = false;
    std::vector<uint32_t> noteOns;
};

// Records from the peer into the song at `in` and returns the recorded note-ons of track 1.
Recorded recordNotes(JackTestClient& peer, const std::string& in, const std::string& out) {
    Recorded recorded;
    RunningCommand record(std::string(TAVELO_BINARY_DIR) + "/tavelo-cli record " + out + " --song " + in +
                          " --input " + peer.outPortName() + " --seconds 4");
    record.readUntil("Recording from");
    // Notes 0.39 s apart at 120 bpm: off the quarter grid wherever the first one falls.
    for (uint8_t key = 60; key < 68; ++key) {
        peer.play({0x90, key, 100});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peer.play({0x80, key, 0});
        std::this_thread::sleep_for(std::chrono::milliseconds(290));
    }
    const CliRun run = record.finish();
    if (run.status != 0) {
        ADD_FAILURE() << run.output;
        return recorded;
    }
    SongState song;
    if (!loadSongFile(song.state, song.timebase, song.values, out.c_str()).done) return recorded;
    recorded.done = true;
    for (EventRecord* p = song.slot(0, 0).firstEvent; p && !isChainEnd(p); p = nextEvent(song.state, p))
        if (isNoteOn(p) && p->data1() != kKeptKey) recorded.noteOns.push_back(p->tick());
    return recorded;
}

// The track's quantize works at the strength the loaded song carries: at 100 % every note
// moves onto the grid, at 0 % the notes stay where they were played.
TEST(CliRecordQuantize, StrengthComesFromTheLoadedSong) {
    if (!std::filesystem::exists(std::string(TAVELO_BINARY_DIR) + "/tavelo-cli")) GTEST_SKIP() << "no tavelo-cli";
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    ScratchFolder folder;
    const struct {
        int strength;
        bool allOnGrid;
    } cases[] = {{100, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        const std::string in = folder.file("IN.SNG"), out = folder.file("OUT.SNG");
        {
            SongState song;
            // The song file keeps a track's settings only with its data: one note far off.
            const uint32_t kept = kBarOne + 20 * kTicksPerWhole;
            song.giveTrack(0, 0, {record(0x90, kept, kKeptKey, 100), record(0x80, kept + 96, kKeptKey, 0)});
            song.slot(0, 0).quantize = kQuarters;
            song.values.quantizeStrength = int16_t(c.strength);
            ASSERT_TRUE(saveSongFile(song.state, song.timebase, song.values, in.c_str()).done);
        }
        const Recorded recorded = recordNotes(peer, in, out);
        ASSERT_TRUE(recorded.done);
        ASSERT_EQ(recorded.noteOns.size(), 8u);
        int onGrid = 0;
        for (uint32_t tick : recorded.noteOns) onGrid += (tick - kBarOne) % (kTicksPerWhole / kQuarters) == 0;
        if (c.allOnGrid)
            EXPECT_EQ(onGrid, 8);
        else
            EXPECT_LT(onGrid, 8);
    }
}

}  // namespace
