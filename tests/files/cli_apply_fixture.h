#pragma once
// A song its test writes as IN.SNG in a scratch folder, tavelo-cli apply run from it into
// OUT.SNG, and what OUT holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/song_file.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/event_list.h"

struct CliApplyFixture : ::testing::Test {
    ScratchFolder folder;
    std::string in = folder.file("IN.SNG");
    std::string out = folder.file("OUT.SNG");

    // The OUT of an earlier run removed first, so a refused run leaves none.
    CliRun apply(const std::string& arguments) {
        std::filesystem::remove(out);
        return runCli("apply " + in + " " + out + " " + arguments);
    }
    // The events of a track of OUT, and its name.
    Evs outEvents(int pattern, int track, std::string* name = nullptr) {
        SongState s;
        EXPECT_TRUE(loadSongFile(s.state, s.timebase, s.values, out.c_str()).done);
        const TrackSlot& slot = s.slot(pattern, track);
        if (name) *name = std::string(slot.name, kNameLength);
        return slot.hasData ? eventsOf(s.state, slot.firstEvent) : Evs{};
    }
    // Every track of a song file that holds events, by (pattern, track), and the tempo and
    // signature tracks as (-1, 0) and (-1, 1): a whole song to compare event by event.
    static std::map<std::pair<int, int>, Evs> songEvents(const std::string& path, int segments = 1) {
        SongState s(segments, segments);
        std::map<std::pair<int, int>, Evs> events;
        EXPECT_TRUE(loadSongFile(s.state, s.timebase, s.values, path.c_str()).done) << path;
        for (int p = 0; p <= kParallelPattern; ++p)
            for (int t = 0; t < kTracksPerPattern; ++t) {
                const TrackSlot& slot = s.slot(p, t);
                if (slot.hasData && !isChainEnd(slot.firstEvent)) events[{p, t}] = eventsOf(s.state, slot.firstEvent);
            }
        events[{-1, 0}] = eventsOf(s.state, s.state.tempoTrack.firstEvent);
        events[{-1, 1}] = eventsOf(s.state, s.state.signatureTrack.firstEvent);
        return events;
    }
    // The tempos of OUT's tempo track in order.
    std::vector<int> outTempos() {
        SongState s;
        EXPECT_TRUE(loadSongFile(s.state, s.timebase, s.values, out.c_str()).done);
        std::vector<int> tempos;
        for (const Ev& e : eventsOf(s.state, s.state.tempoTrack.firstEvent)) tempos.push_back(e.data1);
        return tempos;
    }
};
