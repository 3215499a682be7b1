/*
 * Exports songs to a Standard MIDI File and checks that two outside readers, the midicsv tool and
 * Python's mido library, each find the same channel messages, tempo, time signature and header
 * that the song implies. Each reader's output is reduced to text lines in a multiset.
 * expectedFromSong builds the same multiset from the song's own event lists, so equality means no
 * line was lost, added or moved. A reader that is not installed is skipped, and the whole test is
 * skipped only when both are missing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "files/midi_export.h"
#include "tests/midi/midi_test_support.h"

namespace {

// What a reader sees in a file: one line per channel message, tempo and signature,
// "<chunk> <time> <kind> <values...>", sorted so both readers compare line by line.
using Seen = std::multiset<std::string>;

// Runs a shell command and collects all of its standard output. On a nonzero exit the output is
// prefixed with "failed: ", so it can never parse into matching lines; if the pipe cannot be
// opened, an empty string comes back.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "failed: " + out;
}

bool haveCommand(const std::string& check) { return std::system((check + " >/dev/null 2>&1").c_str()) == 0; }

// Builds one comparable line; for example, line(1, 96, "program", {2, 12}) gives "1 96 program 2
// 12". The expectation and the midicsv parse both go through this shape.
std::string line(int chunk, uint32_t time, const std::string& kind, std::initializer_list<int> values) {
    std::ostringstream out;
    out << chunk << ' ' << time << ' ' << kind;
    for (int v : values) out << ' ' << v;
    return out.str();
}

// midicsv: "track, time, Note_on_c, channel, note, velocity"; tracks count from 1.
Seen seenByMidicsv(const std::string& path) {
    Seen seen;
    std::istringstream csv(run("midicsv '" + path + "'"));
    std::string text;
    while (std::getline(csv, text)) {
        std::vector<std::string> fields;
        std::istringstream row(text);
        // Fields are split on commas and their leading spaces are removed, so " 96" parses as 96.
        for (std::string f; std::getline(row, f, ',');) {
            f.erase(0, f.find_first_not_of(' '));
            fields.push_back(f);
        }
        if (fields.size() < 3) continue;
        // Shifted down by one so that the first chunk is 0, as in the mido script and the
        // expectation.
        int chunk = std::stoi(fields[0]) - 1;
        uint32_t time = uint32_t(std::stoul(fields[1]));
        const std::string& kind = fields[2];
        auto v = [&](size_t i) { return std::stoi(fields.at(i)); };
        // Only the kinds the expectation builds are kept. A Header row becomes chunk -1 at time 0
        // with format, track count and division, which is the same line the mido script prints.
        if (kind == "Note_on_c") seen.insert(line(chunk, time, "note_on", {v(3), v(4), v(5)}));
        else if (kind == "Note_off_c") seen.insert(line(chunk, time, "note_off", {v(3), v(4), v(5)}));
        else if (kind == "Control_c") seen.insert(line(chunk, time, "control", {v(3), v(4), v(5)}));
        else if (kind == "Program_c") seen.insert(line(chunk, time, "program", {v(3), v(4)}));
        else if (kind == "Pitch_bend_c") seen.insert(line(chunk, time, "pitch", {v(3), v(4)}));
        else if (kind == "Tempo") seen.insert(line(chunk, time, "tempo", {v(3)}));
        else if (kind == "Time_signature") seen.insert(line(chunk, time, "signature", {v(3), v(4)}));
        else if (kind == "Header") seen.insert(line(-1, 0, "header", {v(3), v(4), v(5)}));
    }
    return seen;
}

// The script adds up delta times into absolute ticks. It adds 8192 to mido's signed pitch so that
// it matches the unsigned 0 to 16383 value midicsv reports, and it turns the signature denominator
// back into its power-of-two exponent.
constexpr const char* kMidoScript = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(-1, 0, 'header', f.type, len(f.tracks), f.ticks_per_beat)
for k, track in enumerate(f.tracks):
    t = 0
    for m in track:
        t += m.time
        if m.type == 'note_on': print(k, t, 'note_on', m.channel, m.note, m.velocity)
        elif m.type == 'note_off': print(k, t, 'note_off', m.channel, m.note, m.velocity)
        elif m.type == 'control_change': print(k, t, 'control', m.channel, m.control, m.value)
        elif m.type == 'program_change': print(k, t, 'program', m.channel, m.program)
        elif m.type == 'pitchwheel': print(k, t, 'pitch', m.channel, m.pitch + 8192)
        elif m.type == 'set_tempo': print(k, t, 'tempo', m.tempo)
        elif m.type == 'time_signature':
            print(k, t, 'signature', m.numerator, {1: 0, 2: 1, 4: 2, 8: 3, 16: 4, 32: 5}[m.denominator])
)";

Seen seenByMido(const std::string& path, const std::string& script) {
    Seen seen;
    // Both paths are single-quoted for the shell. Each printed line is already in the line()
    // format, because print separates values with single spaces.
    std::istringstream out(run("/usr/bin/python3 '" + script + "' '" + path + "'"));
    for (std::string text; std::getline(out, text);) seen.insert(text);
    return seen;
}

// What the song says the file must hold.
Seen expectedFromSong(SongState& song, int pattern, int tempo, int numerator, int exponent) {
    Seen seen;
    std::vector<int> tracks;
    for (int t = 0; t < kTracksPerPattern; ++t)
        if (song.slot(pattern, t).hasData) tracks.push_back(t);
    // If exactly one track has data, the file is format 0 with one chunk. Otherwise it is format 1
    // with a conductor chunk 0 plus one chunk per track; for example, four tracks give a header of
    // 1, 5, 192.
    bool formatZero = tracks.size() == 1;
    seen.insert(line(-1, 0, "header", {formatZero ? 0 : 1, int(formatZero ? 1 : tracks.size() + 1), 192}));
    // In both formats the tempo sits in chunk 0 as microseconds per quarter note; a tempo of 120
    // gives 500000.
    seen.insert(line(0, 0, "tempo", {60000000 / tempo}));
    seen.insert(line(0, 0, "signature", {numerator, exponent}));
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Chunks follow slot order, so tracks in slots 0, 3, 6 and 9 land in chunks 1 to 4.
        int chunk = formatZero ? 0 : int(i) + 1;
        for (const Ev& e : eventsOf(song.state, song.slot(pattern, tracks[i]).firstEvent)) {
            // Song ticks start at 3072, so an event at that tick is expected at file time 0.
            uint32_t time = e.tick - 3072;
            int channel = e.status & 0x0F;
            switch (e.status & 0xF0) {
                case 0x90: seen.insert(line(chunk, time, "note_on", {channel, e.data1, e.data2})); break;
                case 0x80: seen.insert(line(chunk, time, "note_off", {channel, e.data1, e.data2})); break;
                case 0xB0: seen.insert(line(chunk, time, "control", {channel, e.data1, e.data2})); break;
                case 0xC0: seen.insert(line(chunk, time, "program", {channel, e.data1})); break;
                // The 14-bit bend takes data1 as its low seven bits and data2 as its high ones:
                // 0x11 and 0x50 give 17 + 10240 = 10257.
                case 0xE0: seen.insert(line(chunk, time, "pitch", {channel, e.data1 | e.data2 << 7})); break;
                // Other statuses, such as the text records, are left out because neither reader
                // keeps lines for them.
                default: break;
            }
        }
    }
    return seen;
}

TEST(IndependentReaders, MidicsvAndMidoSeeWhatWeExport) {
    bool midicsv = haveCommand("command -v midicsv");
    bool mido = haveCommand("/usr/bin/python3 -c 'import mido'");
    if (!midicsv && !mido) GTEST_SKIP() << "neither midicsv nor python3-mido is installed";
    ScratchFolder folder;
    std::string script = folder.file("read.py");
    writeBytes(script, Bytes(kMidoScript, kMidoScript + std::strlen(kMidoScript)));

    struct Case {
        const char* what;
        int tracks;
        int tempoHundredths;
        uint8_t numerator, denominator;
        int exponent;
    } cases[] = {{"one track, format 0", 1, 12000, 4, 4, 2}, {"four tracks, format 1", 4, 9050, 7, 8, 3}};
    for (const Case& c : cases) {
        SongState song;
        for (int t = 0; t < c.tracks; ++t) {
            // On channel t, each track starts at tick 3072 with a program change to t + 10 and
            // controller 7 set to 100 + t.
            std::vector<EventRecord> events = {record(uint8_t(0xC0 | t), 3072, uint8_t(t + 10), 0),
                                               record(uint8_t(0xB0 | t), 3072, 7, uint8_t(100 + t))};
            for (uint32_t i = 0; i < 40; ++i) {
                // Forty notes sit 96 ticks apart, shifted by 7 ticks per track so the tracks
                // interleave. Each note is released 90 ticks after it starts.
                uint32_t at = 3072 + i * 96 + uint32_t(t) * 7;
                events.push_back(record(uint8_t(0x90 | t), at, uint8_t(40 + i), uint8_t(60 + t)));
                events.push_back(record(uint8_t(0x80 | t), at + 90, uint8_t(40 + i), 64));
            }
            events.push_back(record(uint8_t(0xE0 | t), 3072 + 4000, 0x11, 0x50));
            std::vector<EventRecord> text = textRecords(3072 + 4001, "some words");
            events.insert(events.end(), text.begin(), text.end());
            song.giveTrack(0, t * 3, events);
        }
        song.timebase.tempoHundredths = c.tempoHundredths;
        song.state.activeSignature.firstEvent->bytes[0] = c.numerator;
        song.state.activeSignature.firstEvent->bytes[1] = c.denominator;
        std::string path = folder.file("export.mid");
        ASSERT_TRUE(exportMidiFile(song.state, song.timebase, 0, path.c_str()).done) << c.what;
        // tempoHundredths / 100 truncates, so 9050 is expected as tempo 90, which gives 60000000 /
        // 90 = 666666 microseconds.
        Seen expected = expectedFromSong(song, 0, c.tempoHundredths / 100, c.numerator, c.exponent);
        if (midicsv) {
            EXPECT_EQ(seenByMidicsv(path), expected) << c.what;
        }
        if (mido) {
            EXPECT_EQ(seenByMido(path, script), expected) << c.what;
        }
    }
}

}  // namespace
