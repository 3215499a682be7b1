/*
 * Test fixture that builds a song in memory the way the program does, fills pattern tracks and
 * conductor headers with chains of event records, reads chains back for comparison, and offers a
 * temporary folder with byte-level file helpers. SongState's constructor runs in a fixed order:
 * the pool first, then the table pointers into its own vectors, then the conductor chains, then
 * the empty song. The destructor releases the pool. chainOf is the one route by which test records
 * enter the pool; giveTrack and giveConductor both use it.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/event_pool.h"
#include "files/clear_song.h"
#include "files/song_values.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/support/pool_checker.h"

// A song as the program holds it: a pool, the song tables, the initial conductor chains and
// the empty song; and a scratch folder for files.
struct SongState {
    SequencerState state{};
    std::vector<Pattern> patterns = std::vector<Pattern>(kPatternCount);
    std::vector<ArrangementEntry> entries = std::vector<ArrangementEntry>(kArrangementEntries);
    TimebaseSettings timebase;
    SongProgramValues values;

    // maxSegments above the program's limit holds what the command line may write.
    explicit SongState(int segments = 1, int maxSegments = kMaxSegments) {
        // The count is narrowed to int16_t, so values outside that range wrap.
        state.segmentsRequested = int16_t(segments);
        createEventPool(state, maxSegments);
        state.patternTable = patterns.data();
        // The arrangement table starts at the second entry, so the first entry sits just before it
        // inside the vector.
        state.arrangementTable = entries.data() + 1;
        makeConductorChains(state);
        makeEmptySong(state);
    }
    ~SongState() { releaseEventPool(state); }
    // Copies are refused because the destructor releases the pool and the table pointers aim into
    // this object's own vectors.
    SongState(const SongState&) = delete;
    SongState& operator=(const SongState&) = delete;

    TrackSlot& slot(int pattern, int track) { return state.patternTable[pattern].track[track]; }

    // A new chain of exactly these records, detached from the pool.
    DetachedChain chainOf(const std::vector<EventRecord>& records) {
        // beginChain yields the write position and each appendRecord returns the next one; a
        // failed endChain only marks the test failed, and the chain is still detached.
        EventRecord* w = beginChain(state);
        for (const EventRecord& r : records) w = appendRecord(state, w, r);
        EXPECT_TRUE(endChain(state, w));
        return detachChain(state);
    }

    void giveTrack(int pattern, int track, const std::vector<EventRecord>& records) {
        DetachedChain chain = chainOf(records);
        TrackSlot& s = slot(pattern, track);
        // Play position starts at the chain's first record.
        s.firstEvent = s.playEvent = chain.first;
        s.blockCount = chain.blockCount;
        s.hasData = 1;
    }

    void giveConductor(ConductorHeader& header, const std::vector<EventRecord>& records) {
        // The old chain goes back to the pool before it is replaced.
        freeChain(state, header);
        DetachedChain chain = chainOf(records);
        header.firstEvent = header.playEvent = chain.first;
        header.blockCount = chain.blockCount;
    }

    std::vector<EventRecord> records(const EventRecord* first) {
        std::vector<EventRecord> out;
        // Collects records up to, but not including, the end-of-track record, stepping with
        // nextSlot.
        for (EventRecord* p = const_cast<EventRecord*>(first); p->status() != kStatusEndOfTrack;
             p = nextSlot(state, p))
            out.push_back(*p);
        return out;
    }

    // Only the hasData flags of the pattern tracks are checked.
    bool songIsEmpty() const {
        for (const Pattern& p : patterns)
            for (const TrackSlot& t : p.track)
                if (t.hasData) return false;
        return true;
    }
};

inline EventRecord record(uint8_t status, uint32_t tick, uint8_t byte0, uint8_t byte1, uint8_t markHigh = 0) {
    EventRecord r{};
    r.bytes[0] = byte0;
    r.bytes[1] = byte1;
    r.setTick(tick);
    r.setMarkHigh(markHigh);
    r.setStatus(status);
    return r;
}

inline bool operator==(const EventRecord& a, const EventRecord& b) {
    // Equality is byte-for-byte over the whole bytes array.
    return std::equal(std::begin(a.bytes), std::end(a.bytes), std::begin(b.bytes));
}

// A fresh folder, in memory where the system offers it (the truncation tests rewrite a
// file thousands of times), removed afterwards.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tavelo-files-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place with a unique name.
        path = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // trunc drops any earlier content, so the file holds exactly these bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
