/*
 * Runs the pitch and tempo verbs of tavelo-cli apply over one small song and checks the events or
 * tempos left in OUT, the warnings printed, and that a refused run writes no OUT. Every case goes
 * through the fixture's apply, which deletes OUT before each run, so each case starts from the IN
 * written once in SetUp. Track verbs are read back with outEvents and tempo verbs with outTempos.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/song_file.h"
#include "tests/files/cli_apply_fixture.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"
#include "tests/support/event_list.h"

namespace {

// Track 1 plays a middle C on channel 1 and a snare on channel 10 with a sysex beside them;
// track 3 holds data; the tempo track 60 at the start and 120 in bar 2.
struct CliApplyPitchTempoTest : CliApplyFixture {
    void SetUp() override {
        SongState s;
        // Track 1 mixes channel 1 notes (0x90/0x80) with channel 10 notes (0x99/0x89), so mirror's
        // exclude= and the two remix verbs have two channels to tell apart.
        s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0x99, kBarOne + 10, 38, 90),
                           record(0x80, kBarOne + 96, 60, 64), record(0x89, kBarOne + 100, 38, 64),
                           record(0xF0, kBarOne + 200, 0x41, 0xF7)});
        s.giveTrack(0, 2, {record(0xB0, kBarOne + 5, 10, 64)});
        // Tempo 60 sits at tick 0, before bar 1, and 120 sits at the start of bar 2, so the ramp
        // cases show which tempo event falls inside their locators.
        s.giveConductor(s.state.tempoTrack, {record(kStatusTempo, 0, 60, 0), record(kStatusTempo, kBarOne + 768, 120, 0)});
        ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, in.c_str()).done);
    }
};

// mixdown writes each track's channel into the status byte. Track 3's 0xB0 becomes 0xB2, and track
// 1's channel-10 snare becomes 0x90/0x80. mirror note=64 reflects each pitch about 64: 60 becomes
// 2*64-60=68 and 38 becomes 90. Adding exclude=10 leaves the 0x99 snare at 38.
TEST_F(CliApplyPitchTempoTest, TrackVerbsChangeTheSongAsTheirCommandsWould) {
    // The sysex stays on track 1 through every verb. It ends each expected list, and it is all
    // that is left after a remix moves the notes away.
    const Evs sysex = {{0xF0, kBarOne + 200, 0x41, 0xF7}};
    const struct {
        std::string arguments;
        int pattern;
        int track;
        Evs expected;
        std::string message;  // a warning printed beside a written OUT
    } cases[] = {
        // Tracks 1 and 3 play on channels 1 and 3: the merge writes them into the events.
        {"mixdown", 0, 0,
         {{0x90, kBarOne, 60, 100}, {0xB2, kBarOne + 5, 10, 64}, {0x90, kBarOne + 10, 38, 90},
          {0x80, kBarOne + 96, 60, 64}, {0x80, kBarOne + 100, 38, 64}, sysex[0]},
         ""},
        {"remix-note", 0, 1, {{0x99, kBarOne + 10, 38, 90}, {0x89, kBarOne + 100, 38, 64}}, ""},
        {"remix-note", 0, 0, sysex, ""},
        {"remix-channel", 0, 3, {{0x99, kBarOne + 10, 38, 90}, {0x89, kBarOne + 100, 38, 64}},
         "Only special events left on source track!"},
        {"remix-channel", 0, 0, sysex, ""},
        {"mirror note=64", 0, 0,
         {{0x90, kBarOne, 68, 100}, {0x99, kBarOne + 10, 90, 90}, {0x80, kBarOne + 96, 68, 64},
          {0x89, kBarOne + 100, 90, 64}, sysex[0]},
         ""},
        {"mirror note=64 exclude=10", 0, 0,
         {{0x90, kBarOne, 68, 100}, {0x99, kBarOne + 10, 38, 90}, {0x80, kBarOne + 96, 68, 64},
          {0x89, kBarOne + 100, 38, 64}, sysex[0]},
         ""},
        {"reverse", 0, 0,
         {{0x99, kBarOne, 38, 90}, {0x90, kBarOne + 10, 60, 100}, {0x89, kBarOne + 96, 38, 64},
          {0x80, kBarOne + 100, 60, 64}, sysex[0]},
         ""},
    };
    for (const auto& c : cases) {
        const CliRun run = apply(c.arguments);
        // A failed run leaves no OUT to load, so the loop stops here rather than reading a missing
        // file.
        ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
        EXPECT_EQ(outEvents(c.pattern, c.track), c.expected) << c.arguments;
        if (!c.message.empty()) EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    std::string name;
    // This run is repeated only to read a track name. remix-note gives track 4 a name whose
    // characters from the seventh onward read "  C4".
    apply("remix-note");
    outEvents(0, 3, &name);
    EXPECT_EQ(name.substr(6), "  C4");
}

// ramp-tempo from=1 to=3 sets the bar-2 tempo, halfway between the locators, to
// 100+(120-100)/2=110 and leaves the tick-0 tempo of 60 alone. With to=2, the bar-2 event lies on
// the end position and keeps 120.
TEST_F(CliApplyPitchTempoTest, TempoVerbsScaleAndRampTheTempoTrack) {
    const struct {
        std::string arguments;
        std::vector<int> expected;
    } cases[] = {
        {"scale-tempo percent=-58", {26, 51}},
        {"scale-tempo percent=108", {124, 249}},
        {"ramp-tempo from=1 to=3 start=100 end=120", {60, 110}},
        {"ramp-tempo from=1 to=2 start=100 end=120", {60, 120}},  // the end position is not in the range
    };
    for (const auto& c : cases) {
        const CliRun run = apply(c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
        EXPECT_EQ(outTempos(), c.expected) << c.arguments;
    }
}

// Out-of-range or missing arguments exit with 2, while the empty track exits with 1. --track 2
// names the empty slot between the two filled tracks.
TEST_F(CliApplyPitchTempoTest, BadValuesAndEmptyTracksAreRefusedAndNothingIsWritten) {
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"scale-tempo percent=109", 2, "percent=-58..108"},
        {"scale-tempo percent=-59", 2, "percent=-58..108"},
        {"ramp-tempo start=100 end=120", 2, "ramp-tempo works between the locators: give from=POS and to=POS"},
        {"ramp-tempo from=1 to=2 start=24 end=120", 2, "ramp-tempo takes"},
        {"mirror", 2, "mirror takes note=0..127"},
        {"mirror note=128", 2, "mirror takes note=0..127"},
        {"mirror note=60 exclude=17", 2, "mirror takes"},
        {"--track 2 mirror note=60", 1, "No data on this track!\n"},
        {"--track 2 reverse", 1, "No data on this track!\n"},
        {"--track 2 remix-note", 1, "No data on this track!\n"},
        {"--track 2 remix-channel", 1, "No data on this track!\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = apply(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        // apply removed OUT first, so its absence shows that the refused run wrote nothing.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
    const CliRun help = runCli("apply --help");
    for (const char* verb : {"mixdown", "remix-note", "remix-channel", "mirror", "note=N [exclude=CH]", "reverse",
                             "scale-tempo", "percent=N", "ramp-tempo", "from=POS to=POS start=BPM end=BPM"})
        EXPECT_NE(help.output.find(verb), std::string::npos) << verb;
}

}  // namespace
