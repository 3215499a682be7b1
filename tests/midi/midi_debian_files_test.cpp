#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/midi/midi_test_support.h"

namespace {

// Real MIDI files of a Debian package (planetblupi-music-midi, GPL-3+): read from the
// installed package, not copied into the tree.
constexpr const char* kDebianMidiFolder = "/usr/share/planetblupi/music";

// mido lists every channel message of every chunk as the tick it must land on, so that
// the comparison does not depend on our own reading.
constexpr const char* kListScript = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
for k, track in enumerate(f.tracks):
    t = 0
    for m in track:
        t += m.time
        if not m.is_meta and m.type != 'sysex':
            b = m.bytes()
            print(k, 3072 + t * 192 // f.ticks_per_beat, b[0], b[1], b[2] if len(b) > 2 else 0)
)";

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        if (pclose(pipe) != 0) out.clear();
    }
    return out;
}

TEST(DebianMidiFiles, ImportSeesEveryChannelMessageThatMidoSees) {
    if (!std::filesystem::is_directory(kDebianMidiFolder)) GTEST_SKIP() << "planetblupi-music-midi is not installed";
    if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3-mido";
    ScratchFolder folder;
    std::string script = folder.file("list.py");
    writeBytes(script, Bytes(kListScript, kListScript + std::strlen(kListScript)));
    // Three of the package's files keep the run short; python reading them is the slow part.
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(kDebianMidiFolder))
        if (entry.path().extension() == ".mid") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    if (paths.size() > 3) paths.resize(3);
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        std::map<int, std::vector<Ev>> chunks;
        std::istringstream listed(run("/usr/bin/python3 '" + script + "' '" + path + "'"));
        for (int k, tick, status, d1, d2; listed >> k >> tick >> status >> d1 >> d2;)
            chunks[k].push_back({uint8_t(status), uint32_t(tick), uint8_t(d1), uint8_t(d2)});
        ASSERT_FALSE(chunks.empty()) << path;

        SongState song(16);
        MidiImportResult result = importMidiFile(song.state, song.timebase, path.c_str(), false, true);
        ASSERT_EQ(result.result, 1) << path;
        EXPECT_TRUE(result.messages.empty()) << path;
        // Chunks with channel messages fill tracks 1, 2, ... of pattern 1 in chunk order.
        int t = 0;
        for (const auto& [k, expected] : chunks) {
            std::vector<Ev> imported;
            for (const Ev& e : eventsOf(song.state, song.slot(0, t).firstEvent))
                if (e.status < 0xF0) imported.push_back(e);
            EXPECT_EQ(imported, expected) << path << " chunk " << k;
            ++t;
        }
        EXPECT_FALSE(song.slot(0, t).hasData) << path;
        EXPECT_TRUE(poolConsistent(song.state)) << path;
    }
}

}  // namespace
