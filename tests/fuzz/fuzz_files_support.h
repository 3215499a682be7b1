#pragma once
// What the song, pattern, track and settings file fuzz targets share: a song in a pool,
// the fuzz input as a file, and inputs that patch a valid file so that the fuzzer gets
// past the signatures from the start.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/event_pool.h"
#include "files/clear_song.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "tests/support/pool_checker.h"

struct FuzzSong {
    SequencerState state{};
    std::vector<Pattern> patterns = std::vector<Pattern>(kPatternCount);
    std::vector<ArrangementEntry> entries = std::vector<ArrangementEntry>(kArrangementEntries);
    TimebaseSettings timebase;
    SongProgramValues values;

    FuzzSong() {
        state.segmentsRequested = 2;
        createEventPool(state);
        state.patternTable = patterns.data();
        state.arrangementTable = entries.data() + 1;
        makeConductorChains(state);
        makeEmptySong(state);
    }
    ~FuzzSong() { releaseEventPool(state); }
    FuzzSong(const FuzzSong&) = delete;
    FuzzSong& operator=(const FuzzSong&) = delete;

    void giveTrack(int pattern, int track, const std::vector<EventRecord>& records) {
        EventRecord* w = beginChain(state);
        for (const EventRecord& r : records) w = appendRecord(state, w, r);
        endChain(state, w);
        DetachedChain chain = detachChain(state);
        TrackSlot& slot = state.patternTable[pattern].track[track];
        slot.firstEvent = slot.playEvent = chain.first;
        slot.blockCount = chain.blockCount;
        slot.hasData = 1;
    }

    // A few tracks of notes, a system-exclusive message and a text, in pattern 0.
    void fill() {
        std::vector<EventRecord> events;
        for (uint32_t i = 0; i < 40; ++i) {
            EventRecord r{};
            r.bytes[0] = uint8_t(60 + i % 12);
            r.bytes[1] = 100;
            r.setTick(3072 + i * 48);
            r.setStatus(i % 2 ? 0x80 : 0x90);
            events.push_back(r);
        }
        giveTrack(0, 0, events);
        giveTrack(0, 3, {EventRecord{{0x41, 0x10, 0x00, 0x0C, 0, 0xF0}}, EventRecord{{0x42, 0x12, 0x40, 0, 0x7F, 0}},
                         EventRecord{{0x41, 0xF7, 0, 0, 0, 0}}, EventRecord{{'h', 'i', 0x10, 0x0C, 0, 0xF3}},
                         EventRecord{{0, 0, 0, 0, 0, 0}}});
        giveTrack(0, 20, {events[0], events[1]});
    }

    void check() {
        if (::testing::AssertionResult ok = poolConsistent(state); !ok) {
            std::fprintf(stderr, "%s\n", ok.message());
            std::abort();
        }
    }
};

// The fuzz input as a file the loaders can open by name.
struct FuzzFile {
    int handle = memfd_create("fuzz", 0);
    std::string path = "/proc/self/fd/" + std::to_string(handle);

    void write(const std::vector<uint8_t>& bytes) {
        if (ftruncate(handle, 0) != 0 || pwrite(handle, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()))
            std::abort();
    }
};

// A scratch folder for files written by the targets, in memory where the system offers it
// (every save ends with a sync).
inline std::string fuzzFolder() {
    struct Folder {
        std::string path;
        ~Folder() { std::filesystem::remove_all(path); }
    };
    static Folder folder = [] {
        char inMemory[] = "/dev/shm/tavelo-fuzz-XXXXXX";
        char onDisk[] = "/tmp/tavelo-fuzz-XXXXXX";
        const char* made = mkdtemp(inMemory);
        return Folder{made ? made : mkdtemp(onDisk)};
    }();
    return folder.path;
}

inline std::vector<uint8_t> readWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

// Input starting with 0xFF: the valid file, cut at the length in bytes 1-2 (0 = whole),
// with three-byte patches (offset low, offset high, value) after it. Anything else: the
// input is the file.
inline std::vector<uint8_t> fuzzedFile(const uint8_t* data, size_t size, const std::vector<uint8_t>& valid) {
    if (size < 3 || data[0] != 0xFF) return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> file = valid;
    for (size_t i = 3; i + 3 <= size; i += 3) {
        size_t offset = size_t(data[i] | (data[i + 1] << 8));
        if (!file.empty()) file[offset % file.size()] = data[i + 2];
    }
    size_t length = size_t(data[1] | (data[2] << 8));
    if (length && length < file.size()) file.resize(length);
    return file;
}
