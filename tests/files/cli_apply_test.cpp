/*
 * Runs the editing functions of tavelo-cli apply (copies, deletes, transforms, checks and measure
 * edits) one case at a time. Each case compares one track of OUT with the events it should hold. A
 * second table checks that every refusal exits with its status and message and leaves no OUT. The
 * last test sends a song through a MIDI file and back and reads the help. Each case starts from
 * the IN that SetUp wrote, because the fixture's apply deletes OUT and never touches IN.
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

// Bars are 768 ticks long. The measure functions move events by this amount, as delete-measures
// taking kLastTick-100 to kLastTick-868 shows.
constexpr uint32_t kBar2 = kBarOne + 768;
constexpr uint32_t kBar3 = kBarOne + 2 * 768;

struct CliApplyTest : CliApplyFixture {
    // Track 1: a middle C, a controller and a D in bar 1, a note in bar 2; track 2 a
    // controller; track 3 a note-off without its note-on; track 4 two notes overlapping;
    // track 7 a controller just before the last tick.
    void SetUp() override {
        SongState s;
        s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0xB0, kBarOne + 10, 7, 90),
                           record(0x80, kBarOne + 96, 60, 64), record(0x90, kBarOne + 192, 62, 80),
                           record(0x80, kBarOne + 288, 62, 64), record(0x90, kBar2, 64, 1),
                           record(0x80, kBar2 + 96, 64, 64)});
        s.giveTrack(0, 1, {record(0xB0, kBarOne + 5, 10, 64)});
        // The note-off has no note-on before it, and the note-on is never ended, so check-track
        // has one of each to repair.
        s.giveTrack(0, 2, {record(0x80, kBarOne, 50, 64), record(0x90, kBarOne + 5, 51, 70)});
        // The C's note-off at +150 comes after the D starts at +100, giving check-overlap an
        // overlap to cut.
        s.giveTrack(0, 3, {record(0x90, kBarOne, 60, 100), record(0x90, kBarOne + 100, 62, 100),
                           record(0x80, kBarOne + 150, 60, 64), record(0x80, kBarOne + 200, 62, 64)});
        // An event 100 ticks before kLastTick shows that deleting a bar pulls later events on
        // every track back by 768.
        s.giveTrack(0, 6, {record(0xB0, kLastTick - 100, 1, 1)});
        ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, in.c_str()).done);
    }
};

// Track 1 as saved. Expected lists reuse these entries for the events a case leaves unchanged.
const Evs kTrack1 = {{0x90, kBarOne, 60, 100},       {0xB0, kBarOne + 10, 7, 90},  {0x80, kBarOne + 96, 60, 64},
                     {0x90, kBarOne + 192, 62, 80}, {0x80, kBarOne + 288, 62, 64}, {0x90, kBar2, 64, 1},
                     {0x80, kBar2 + 96, 64, 64}};

// Tracks are named P.T, so to=1.5 means pattern index 0, track index 4. from=1 to=1:2 copies the
// events at kBarOne, +10 and +96 but not the D at +192, while delete from=1:2 removes that D. So
// 1:2 lies after +96 and no later than +192, and to= is exclusive. mode=extract leaves the source
// with only the events outside that range.
TEST_F(CliApplyTest, EachFunctionChangesTheSongAsItsDialogWould) {
    // merge moves track 1 into track 2 and empties the source. Track 2's 0xB0 controller becomes
    // 0xB1 because that track plays on channel 2. copy-segment copies bar 2 to bar 3 twice, so the
    // note lands at kBar3 and at kBar3+768.
    const struct {
        std::string arguments;
        int pattern;
        int track;
        // delete shorter=97 data1=60-62 removes the C and the D, each 96 ticks long, and keeps the
        // E because 64 is outside the data1 range. process2=%50 turns note-on velocities 100 and
        // 80 into 50 and 40, keeps 1, and leaves note-offs at 64. compress=1 turns 100, 80 and 1
        // into 82, 72 and 32, each halfway to 64 rounded down.
        Evs expected;
    } cases[] = {
        {"copy-track to=1.5", 0, 4, kTrack1},
        // Merged with the channels written into the events: track 2 plays on channel 2.
        {"copy-track to=1.2 merge", 0, 1,
         {kTrack1[0], {0xB1, kBarOne + 5, 10, 64}, kTrack1[1], kTrack1[2], kTrack1[3], kTrack1[4], kTrack1[5], kTrack1[6]}},
        {"copy-track to=1.2 merge", 0, 0, {}},
        {"copy-track to=1.5 from=1 to=1:2", 0, 4, {kTrack1[0], kTrack1[1], kTrack1[2]}},
        {"copy-track to=1.5 from=1 to=1:2 mode=extract", 0, 0, {kTrack1[3], kTrack1[4], kTrack1[5], kTrack1[6]}},
        {"copy-pattern to=3", 2, 0, kTrack1},
        {"copy-segment to=1.6 at=3 from=2 to=3 copies=2", 0, 5,
         {{0x90, kBar3, 64, 1}, {0x80, kBar3 + 96, 64, 64}, {0x90, kBar3 + 768, 64, 1}, {0x80, kBar3 + 864, 64, 64}}},
        {"copy-pattern-segment to=4 at=1 from=1 to=2:1", 3, 1, {{0xB0, kBarOne + 5, 10, 64}}},
        {"delete type=note data1=60-60", 0, 0, {kTrack1[1], kTrack1[3], kTrack1[4], kTrack1[5], kTrack1[6]}},
        {"delete type=note from=1:2 to=3", 0, 0, {kTrack1[0], kTrack1[1], kTrack1[2]}},
        {"keep type=control", 0, 0, {kTrack1[1]}},
        {"delete type=note shorter=97 data1=60-62 channel=1-1", 0, 0, {kTrack1[1], kTrack1[5], kTrack1[6]}},
        {"transform type=note result-type=control", 0, 0,
         {{0xB0, kBarOne, 60, 100}, kTrack1[1], {0xB0, kBarOne + 192, 62, 80}, {0xB0, kBar2, 64, 1}}},
        {"transform type=note process2=%50 result-channel=3", 0, 0,
         {{0x92, kBarOne, 60, 50}, kTrack1[1], {0x82, kBarOne + 96, 60, 64}, {0x92, kBarOne + 192, 62, 40},
          {0x82, kBarOne + 288, 62, 64}, {0x92, kBar2, 64, 1}, {0x82, kBar2 + 96, 64, 64}}},
        {"transform type=control result-data2=swap", 0, 0,
         {kTrack1[0], {0xB0, kBarOne + 10, 7, 7}, kTrack1[2], kTrack1[3], kTrack1[4], kTrack1[5], kTrack1[6]}},
        {"--track 3 check-track", 0, 2, {{0x90, kBarOne + 5, 51, 70}, {0x80, kBarOne + 5, 51, 64}}},
        {"modify transpose=12 channel=10", 0, 0,
         {{0x99, kBarOne, 72, 100}, {0xB9, kBarOne + 10, 7, 90}, {0x89, kBarOne + 96, 72, 64},
          {0x99, kBarOne + 192, 74, 80}, {0x89, kBarOne + 288, 74, 64}, {0x99, kBar2, 76, 1}, {0x89, kBar2 + 96, 76, 64}}},
        {"modify velocity=20 transpose=0 from=2 to=3", 0, 0,
         {kTrack1[0], kTrack1[1], kTrack1[2], kTrack1[3], kTrack1[4], {0x90, kBar2, 64, 21}, kTrack1[6]}},
        {"modify compress=1", 0, 0,
         {{0x90, kBarOne, 60, 82}, kTrack1[1], kTrack1[2], {0x90, kBarOne + 192, 62, 72}, kTrack1[4],
          {0x90, kBar2, 64, 32}, kTrack1[6]}},
        {"length op=fixed ticks=10", 0, 0,
         {kTrack1[0], kTrack1[1], {0x80, kBarOne + 10, 60, 64}, kTrack1[3], {0x80, kBarOne + 202, 62, 64},
          kTrack1[5], {0x80, kBar2 + 10, 64, 64}}},
        {"length op=min ticks=200 from=2 to=3", 0, 0,
         {kTrack1[0], kTrack1[1], kTrack1[2], kTrack1[3], kTrack1[4], kTrack1[5], {0x80, kBar2 + 200, 64, 64}}},
        {"push ticks=-100000", 0, 0,
         {{0x90, 0, 60, 100}, {0xB0, 10, 7, 90}, {0x80, 96, 60, 64}, {0x90, 192, 62, 80}, {0x80, 288, 62, 64},
          {0x90, 768, 64, 1}, {0x80, 864, 64, 64}}},
        {"--track 2 push ticks=768", 0, 1, {{0xB0, kBar2 + 5, 10, 64}}},
        {"delete-measures from=1 to=2", 0, 0, {{0x90, kBarOne, 64, 1}, {0x80, kBarOne + 96, 64, 64}}},
        {"delete-measures from=1 to=2", 0, 6, {{0xB0, kLastTick - 868, 1, 1}}},
        {"insert-measures from=2 to=3 scope=track", 0, 0,
         {kTrack1[0], kTrack1[1], kTrack1[2], kTrack1[3], kTrack1[4], {0x90, kBar3, 64, 1}, {0x80, kBar3 + 96, 64, 64}}},
        {"--track 4 check-overlap", 0, 3,
         {{0x90, kBarOne, 60, 100}, {0x80, kBarOne + 99, 60, 64}, {0x90, kBarOne + 100, 62, 100},
          {0x80, kBarOne + 200, 62, 64}}},
    };
    // check-track drops the lone note-off and ends the open note at its own tick, +5.
    // check-overlap pulls the C's note-off from +150 to +99, one tick before the D. push
    // ticks=-100000 stops when the earliest event reaches tick 0 and keeps the spacing between
    // events. insert-measures from=2 to=3 shifts the bar-2 note by one bar, to kBar3.
    for (const auto& c : cases) {
        const CliRun run = apply(c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
        EXPECT_EQ(outEvents(c.pattern, c.track), c.expected) << c.arguments;
    }
}

// Status 2 goes with arguments the command line cannot use: an unknown type, a track outside P.T,
// a missing locator, or a bad option. Status 1 goes with the messages of the functions themselves,
// such as an empty track or pattern, reversed locators, or copies that do not fit.
TEST_F(CliApplyTest, ARefusalPrintsTheMessageAndWritesNothing) {
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"copy-track to=1.1", 1, "Can't copy to source track!\n"},
        {"--track 9 delete type=note", 1, "No data on this track!\n"},
        {"--track 9 check-track", 1, "No data on this track!\n"},
        {"copy-pattern to=1", 1, "Can't copy to source pattern!\n"},
        {"--pattern 2 copy-pattern to=3", 1, "No data in this pattern!\n"},
        {"copy-segment to=1.6 at=3 from=3 to=2", 1, "Left locator can't be\nbigger than Right locator!\n"},
        {"copy-segment to=1.6 at=1300 from=1 to=2 copies=99", 1, "That's to much!\n"},
        {"delete type=loud", 2, "type= takes an event type"},
        {"copy-track to=1.25", 2, "to=1.25 names no track P.T"},
        {"keep result-type=note", 2, "keep takes no result-type"},
        {"shuffle", 2, "no function shuffle"},
        {"insert-measures from=1 to=2", 1, "To many measures!\n"},
        {"delete-measures from=3 to=2", 1, "Left locator can't be\nbigger than Right locator!\n"},
        {"insert-measures scope=track", 2, "insert-measures works between the locators: give from=POS and to=POS"},
        {"--track 9 delete-measures from=1 to=2 scope=track", 1, "No data on this track!\n"},
        {"modify quantize=5", 2, "quantize= takes no, 4, 6, 8, 12, 16, 24, 32 or 48"},
        {"modify channel=17", 2, "channel= takes a number from 1 to 16"},
        {"length op=long ticks=5", 2, "length takes op=min|max|add|sub|fixed ticks=N"},
        {"push", 2, "push takes ticks=N"},
        {"--track 9 check-overlap", 1, "No data on this track!\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = apply(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        // apply deleted OUT before the run, so any OUT found here was written by the refused run.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
}

TEST_F(CliApplyTest, MidiFilesGoInAndOutAndTheHelpListsEveryFunction) {
    const std::string midi = folder.file("OUT.MID");
    // The .MID extension makes apply write a Standard MIDI File, and keep type=note drops track
    // 1's controller from it.
    ASSERT_EQ(runCli("apply " + in + " " + midi + " keep type=note").status, 0);
    // Reading the MIDI file back into a song file shows that tracks survive the trip well enough
    // to merge.
    const CliRun back = runCli("apply " + midi + " " + out + " copy-track to=1.2 merge");
    ASSERT_EQ(back.status, 0) << back.output;
    // Track 1 kept its notes only; the MIDI file brought track 2's controller back beside them.
    EXPECT_EQ(outEvents(0, 1), (Evs{kTrack1[0], {0xB1, kBarOne + 5, 10, 64}, kTrack1[2], kTrack1[3], kTrack1[4],
                                    kTrack1[5], kTrack1[6]}));
    const CliRun help = runCli("apply --help");
    EXPECT_EQ(help.status, 0);
    // Besides the function names, the help must show the shapes of the arguments they take.
    for (const char* function : {"copy-track", "copy-pattern", "copy-segment", "copy-pattern-segment", "delete", "keep",
                                 "transform", "check-track", "result-data1=N|keep|swap", "process1=+N|-N|%N",
                                 "modify", "quantize=Q|no", "length", "op=min|max|add|sub|fixed", "push",
                                 "insert-measures", "delete-measures", "scope=all|track", "check-overlap"})
        EXPECT_NE(help.output.find(function), std::string::npos) << function;
}

}  // namespace
