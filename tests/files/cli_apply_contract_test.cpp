/*
 * Runs the command-line tool against songs built in the fixture and checks its exit status, its
 * messages and the files it writes. SetUp saves IN and a copy, PARAM.SNG, whose track 2 carries a
 * transpose. IN is read back as the baseline each apply result is compared with, track by track.
 * Further tests cover refused arguments, MIDI output, the help text at every level, and whether
 * the manual page and HTML help page contain every line --help prints.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/song_file.h"
#include "tests/files/cli_apply_fixture.h"
#include "tests/files/song_fixture.h"
#include "tests/midi/midi_test_support.h"
#include "tests/support/cli_run.h"
#include "tests/support/event_list.h"

namespace {

// One bar, 768 ticks, after kBarOne.
constexpr uint32_t kBar2 = kBarOne + 768;
using Song = std::map<std::pair<int, int>, Evs>;

// Track 1 holds three notes whose note-offs are note-ons of velocity 0, two in bar 1 and one
// in bar 2; track 2 a controller. PARAM.SNG is the same with track 2 transposed.
struct CliApplyContractTest : CliApplyFixture {
    std::string param = folder.file("PARAM.SNG");
    Song inSong;

    void SetUp() override {
        // Both files come from the same loop, so PARAM.SNG differs from IN only in track 2's
        // transpose of 5.
        for (const bool transposed : {false, true}) {
            SongState s;
            s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0x90, kBarOne + 96, 60, 0),
                               record(0x90, kBarOne + 192, 62, 80), record(0x90, kBarOne + 288, 62, 0),
                               record(0x90, kBar2, 64, 90), record(0x90, kBar2 + 96, 64, 0)});
            s.giveTrack(0, 1, {record(0xB0, kBarOne + 5, 7, 90)});
            if (transposed) s.slot(0, 1).transpose = 5;
            ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, (transposed ? param : in).c_str()).done);
        }
        // The baseline is IN read back from disk, so expectations compare like with like.
        inSong = songEvents(in);
    }
};

const Ev kC{0x90, kBarOne, 60, 100}, kCOff{0x90, kBarOne + 96, 60, 0};
const Ev kD{0x90, kBarOne + 192, 62, 80}, kDOff{0x90, kBarOne + 288, 62, 0};
const Ev kE{0x90, kBar2, 64, 90}, kEOff{0x90, kBar2 + 96, 64, 0};

// Each run changes track 1 only: OUT is IN with that track replaced, every other track and
// the conductor tracks event for event as they were.
TEST_F(CliApplyContractTest, OutIsInChangedOnlyByTheFunction) {
    const struct {
        std::string arguments;
        Evs track1;
    } cases[] = {
        // Each note is transposed once; its note-off (a note-on of velocity 0) goes with it.
        {"transform type=all process1=+12",
         {{0x90, kBarOne, 72, 100}, {0x90, kBarOne + 96, 72, 0}, {0x90, kBarOne + 192, 74, 80},
          {0x90, kBarOne + 288, 74, 0}, {0x90, kBar2, 76, 90}, {0x90, kBar2 + 96, 76, 0}}},
        {"transform type=chan process1=+12",
         {{0x90, kBarOne, 72, 100}, {0x90, kBarOne + 96, 72, 0}, {0x90, kBarOne + 192, 74, 80},
          {0x90, kBarOne + 288, 74, 0}, {0x90, kBar2, 76, 90}, {0x90, kBar2 + 96, 76, 0}}},
        // from= alone runs to the end, to= alone from the start.
        {"delete type=note from=2", {kC, kCOff, kD, kDOff}},
        {"delete type=note to=2", {kE, kEOff}},
        // The display's BAR:BEAT:UNIT:TICK and BAR:BEAT:TICK name the same tick.
        {"delete type=note from=1:1:3:1 to=2", {kC, kCOff, kE, kEOff}},
        {"delete type=note from=1:1:96 to=1:4:3:48", {kC, kCOff, kE, kEOff}},
        {"delete type=note from=1:2 to=1:2:1", {kC, kCOff, kE, kEOff}},
        // Notes by name as the window shows them.
        {"delete type=note data1=D4-E4", {kC, kCOff}},
        {"delete type=note data1=C-1-C4", {kD, kDOff, kE, kEOff}},
        {"keep data1=c#4-D4", {kD, kDOff}},
        {"mirror note=E4",
         {{0x90, kBarOne, 68, 100}, {0x90, kBarOne + 96, 68, 0}, {0x90, kBarOne + 192, 66, 80},
          {0x90, kBarOne + 288, 66, 0}, kE, kEOff}},
        // Options stand anywhere, after the function's parameters too.
        {"delete type=note --pattern 1 data1=64-64 --track 1", {kC, kCOff, kD, kDOff}},
        // The first beat laid over itself half a beat later, the overlap answered.
        {"copy-segment to=1.1 at=1:1:2:1 from=1 to=1:2 overlap",
         {kC, {0x90, kBarOne + 48, 60, 100}, kCOff, {0x90, kBarOne + 144, 60, 0}, kD, kDOff, kE, kEOff}},
    };
    for (const auto& c : cases) {
        const CliRun run = apply(c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
        // Only pattern 0, track 0 is replaced in the expectation. Comparing the whole map fails
        // the case if any other track, conductor tracks included, changes.
        Song expected = inSong;
        expected[{0, 0}] = c.track1;
        EXPECT_EQ(songEvents(out), expected) << c.arguments;
    }
}

TEST_F(CliApplyContractTest, UnansweredQuestionsBadLocatorsPositionsAndTypesAreRefused) {
    const std::string reversed = "Left locator can't be\nbigger than Right locator!\n";
    // Status 1 is expected for unanswered questions and for reversed or equal locators, and status
    // 2 for malformed or unfit arguments. The message only has to appear somewhere in the output.
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"copy-track to=1.2", 1, "Merge tracks?\n"},
        {"copy-track to=1.2 mode=part", 1, "Merge copied part?\n"},
        {"copy-track to=1.2 from=1 to=2", 1, "Merge copied part?\n"},
        {"copy-segment to=1.1 at=1:1:2:1 from=1 to=1:2", 1, "Segment overlaps! Do you want this?\n"},
        {"delete from=2 to=1", 1, reversed},
        {"keep from=2 to=1", 1, reversed},
        {"transform from=2 to=1", 1, reversed},
        {"modify transpose=1 from=2 to=1", 1, reversed},
        {"length op=fixed ticks=5 from=2 to=1", 1, reversed},
        {"copy-track to=1.5 from=2 to=1", 1, reversed},
        {"delete from=2 to=2", 1, reversed},
        {"mirror note=64 from=5 to=9", 2, "mirror works on the whole track: it takes no from= or to="},
        {"push ticks=5 to=3", 2, "push works on the whole track"},
        {"copy-pattern to=3 from=1", 2, "copy-pattern works on the whole pattern"},
        {"reverse from=1", 2, "reverse works on the whole track"},
        {"delete from=1:9", 2, "from=1:9 is no position"},
        {"delete from=1:1:5:1", 2, "from=1:1:5:1 is no position"},
        {"delete from=1:1:1:49", 2, "is no position"},
        {"delete from=1:1:1:0", 2, "is no position"},
        {"delete from=1:1:192", 2, "is no position"},
        {"delete from=1:0", 2, "is no position"},
        {"delete from=1:1:1:1:1", 2, "is no position"},
        {"delete from=-4", 2, "is no position"},
        {"delete from=1 from=2", 2, "given twice"},
        {"transform type=text", 2, "transform takes no type=text (its dialog does not offer it)"},
        {"transform type=sysex", 2, "transform takes no type=sysex"},
        {"delete type=noteoff", 2, "delete takes no type=noteoff"},
        {"keep type=noteoff", 2, "keep takes no type=noteoff"},
        {"delete type=note type=control", 2, "type= is given twice"},
        {"mirror note=A9", 2, "mirror takes note=0..127 or a name"},
        {"mirror note=X4", 2, "mirror takes note="},
        {"delete data1=D4-C4", 2, "data1= takes a range A-B of notes"},
        {"delete --bogus", 2, "no option --bogus"},
        // A range the type does not test would be ignored.
        {"delete type=all data1=60-60", 2, "this type has no data1= to test"},
        {"keep type=program data2=1-5", 2, "this type has no data2= to test"},
        {"delete type=text channel=1-2", 2, "this type has no channel= to test"},
        {"delete type=control shorter=10", 2, "this type has no shorter= to test"},
        {"delete shorter=10 longer=20", 2, "give shorter= or longer=, not both"},
    };
    for (const auto& c : cases) {
        const std::string& arguments = c.arguments;
        const CliRun run = apply(arguments);
        EXPECT_EQ(run.status, c.status) << arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << arguments << "\n" << run.output;
        // OUT must not exist after any refusal. The fixture gives each test a fresh folder only
        // between tests, so no earlier case can have written one here.
        EXPECT_FALSE(std::filesystem::exists(out)) << arguments;
    }
}

// What a MIDI file has no place for is refused by name, with what to do, and no OUT appears.
TEST_F(CliApplyContractTest, ASongAMidiFileCannotHoldIsRefusedForMidiOutput) {
    const std::string midi = folder.file("OUT.MID");
    // Track 1.2 of PARAM.SNG carries a transpose, which the MIDI file cannot hold.
    const CliRun run = runCli("apply " + param + " " + midi + " keep type=note");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "Can't write track 1.2 to a MIDI file: it has no place for the track's transpose; write a .SNG\n");
    EXPECT_FALSE(std::filesystem::exists(midi));
    // convert refuses the same way as apply does.
    const CliRun convert = runCli("convert " + param + " " + midi);
    EXPECT_EQ(convert.status, 1) << convert.output;
    EXPECT_FALSE(std::filesystem::exists(midi));

    // 66 tracks would not load again whole.
    SongState s(2);
    // 66 tracks, one controller each, filled in pattern and track order across the patterns.
    for (int k = 0; k < 66; ++k) s.giveTrack(k / kTracksPerPattern, k % kTracksPerPattern, {record(0xB0, kBarOne, 1, 1)});
    const std::string many = folder.file("MANY.SNG");
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, many.c_str()).done);
    const CliRun tooMany = runCli("convert " + many + " " + midi);
    EXPECT_EQ(tooMany.status, 1);
    EXPECT_EQ(tooMany.output, "Can't write 66 tracks to a MIDI file: it loads again with at most 65; write a .SNG\n");
    EXPECT_FALSE(std::filesystem::exists(midi));
}

// A MIDI file of 26 tracks, each one note of its own pitch: the import fills pattern 1 and
// spills two tracks into pattern 2. A MIDI OUT keeps them all, in pattern and track order.
TEST_F(CliApplyContractTest, MidiOutputHoldsEveryTrackOfEveryPattern) {
    // A format-1 header for 27 chunks: one empty chunk, then 26 note tracks.
    Bytes file = smfHeader(1, 27, kTicksPerQuarter) + smfChunk({});
    for (int k = 0; k < 26; ++k)
        file = file + smfChunk({0x00, 0x90, uint8_t(30 + k), 100, 0x60, 0x80, uint8_t(30 + k), 64});
    const std::string midiIn = folder.file("TRACKS.MID");
    const std::string midiOut = folder.file("OUT.MID");
    const std::string back = folder.file("BACK.SNG");
    writeBytes(midiIn, file);
    auto note = [](int pitch) { return Evs{{0x90, kBarOne, uint8_t(pitch), 100}, {0x80, kBarOne + 96, uint8_t(pitch), 64}}; };
    const struct {
        std::string arguments;
        std::vector<int> pitches;  // of the tracks read back, in order
    } cases[] = {
        {"copy-track to=2.3", {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                               52, 53, 54, 55, 30}},
        {"--pattern 2 --track 2 modify transpose=2",
         {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 57}},
    };
    for (const auto& c : cases) {
        // Removes the previous case's OUT, so a run that writes nothing cannot pass on an old
        // file.
        std::filesystem::remove(midiOut);
        const CliRun run = runCli("apply " + midiIn + " " + midiOut + " " + c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
        // The MIDI output is converted back to a .SNG, so it can be read with the same songEvents
        // helper.
        ASSERT_EQ(runCli("convert " + midiOut + " " + back).status, 0);
        Song expected = songEvents(back);
        Song tracks;
        // The k-th expected pitch goes to pattern k / kTracksPerPattern and track k %
        // kTracksPerPattern. In the first case the copy of track 1.1 (key 30) lands at 2.3, after
        // 2.2 (key 55). In the second case, track 2.2 (key 55) transposed by 2 gives key 57.
        for (size_t k = 0; k < c.pitches.size(); ++k) tracks[{int(k) / kTracksPerPattern, int(k) % kTracksPerPattern}] = note(c.pitches[k]);
        for (auto& [where, events] : tracks) EXPECT_EQ(expected[where], events) << c.arguments << " track " << where.first + 1 << "." << where.second + 1;
        // The two pattern -1 entries are dropped, so the count below covers only pattern tracks
        // and catches any extra track.
        expected.erase({-1, 0});
        expected.erase({-1, 1});
        EXPECT_EQ(expected.size(), c.pitches.size()) << c.arguments;
    }
}

// -h and --help at every level print the help and succeed; every function's line names its
// dialog and says what it does.
TEST_F(CliApplyContractTest, HelpAtEveryLevel) {
    const struct {
        std::string arguments;
        std::string shows;
    } cases[] = {
        {"-h", "usage: tavelo-cli COMMAND"},
        {"--help", "--memory N sets it instead"},
        {"convert -h", "usage: tavelo-cli convert IN OUT"},
        {"dump --help", "usage: tavelo-cli dump FILE"},
        {"render -h", "usage: tavelo-cli render"},
        {"record --help", "usage: tavelo-cli record"},
        {"apply -h", "Functions (the window's dialog"},
        {"apply --help", "check-overlap\n                          Check Note Overlap: ends every note"},
        {"apply " + in + " " + out + " mirror note=64 -h", "Mirror Pitches: mirrors every note's pitch around note N"},
        {"apply -h check-track", "Check Track: pairs every note-on"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.shows), std::string::npos) << c.arguments << "\n" << run.output;
    }
    // No help request, including the one given IN and OUT, may write OUT.
    EXPECT_FALSE(std::filesystem::exists(out));
    // No function line stands without its dialog and description.
    const CliRun help = runCli("apply --help");
    const size_t list = help.output.find("Functions");
    ASSERT_NE(list, std::string::npos);
    std::vector<std::vector<std::string>> functions;  // each function's lines
    size_t at = help.output.find('\n', list) + 1;
    for (size_t end; (end = help.output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = help.output.substr(at, end - at);
        // A line whose third character is not a blank starts a new function, and the lines after
        // it belong to that function.
        if (line.size() > 2 && line[2] != ' ') functions.push_back({});
        ASSERT_FALSE(functions.empty()) << line;
        functions.back().push_back(line);
    }
    // The help must list exactly 21 functions.
    EXPECT_EQ(functions.size(), 21u);
    for (const auto& lines : functions) {
        bool described = false;
        for (const std::string& line : lines) {
            const size_t colon = line.find(": ");
            // A function counts as described when one of its lines starts with 26 blanks and has
            // ": " with at least nine more characters after it.
            described = described || (line.rfind("                          ", 0) == 0 && colon != std::string::npos &&
                                      line.size() > colon + 10);
        }
        EXPECT_TRUE(described) << lines.front();
    }
}

// Text with its runs of blanks and line ends as single blanks.
std::string collapsed(const std::string& text) {
    // Drops leading blanks and turns each run of blanks and line ends into one blank, so "  a\n\tb
    // " becomes "a b ". A single trailing blank may remain.
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// The words a manual page shows: request lines dropped, escapes read.
std::string manualText(const std::string& roff) {
    std::string text;
    size_t start = 0;
    for (size_t end; (end = roff.find('\n', start)) != std::string::npos; start = end + 1)
        if (roff[start] != '.') text += roff.substr(start, end - start) + "\n";
    // \e is read last, so the backslash it yields cannot start another escape that the earlier
    // replacements would read.
    return collapsed(replaced(replaced(replaced(text, "\\-", "-"), "\\&", ""), "\\e", "\\"));
}

// The words a help page shows: tags dropped, entities read.
std::string pageText(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        // '<' starts a tag and '>' ends it, and neither character is kept.
        if (c == '<' || c == '>') inTag = c == '<';
        else if (!inTag) text += c;
    }
    // &amp; is read last, so "&amp;lt;" gives "&lt;" and not "<".
    return collapsed(replaced(replaced(replaced(replaced(text, "&lt;", "<"), "&gt;", ">"), "&quot;", "\""), "&amp;", "&"));
}

// The manual page and the help page say what --help says, line for line.
TEST(CliDocuments, ManualAndHelpPageSayWhatTheHelpSays) {
    // TAVELO_SOURCE_DIR is defined by the build; both pages are read from the source tree, not
    // from an installed copy.
    const std::string source = TAVELO_SOURCE_DIR;
    const std::vector<uint8_t> roff = readBytes(source + "/resources/man/tavelo-cli.1.in");
    const std::vector<uint8_t> html = readBytes(source + "/resources/help/command_line.html");
    const std::string manual = manualText(std::string(roff.begin(), roff.end()));
    const std::string page = pageText(std::string(html.begin(), html.end()));
    for (const char* arguments : {"--help", "apply --help"}) {
        const CliRun help = runCli(arguments);
        ASSERT_EQ(help.status, 0);
        size_t start = 0;
        for (size_t end; (end = help.output.find('\n', start)) != std::string::npos; start = end + 1) {
            // Each help line is collapsed like the pages, so only the words and their order must
            // match, not the layout.
            const std::string line = collapsed(help.output.substr(start, end - start));
            if (line.empty() || line == " ") continue;
            EXPECT_NE(manual.find(line), std::string::npos) << "manual page lacks: " << line;
            EXPECT_NE(page.find(line), std::string::npos) << "help page lacks: " << line;
        }
    }
}

}  // namespace
