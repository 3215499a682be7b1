// A seeded run of a few hundred changes of every kind the undo history records, with undo
// and redo between them: each undo and redo gives back the song file as it was, byte for
// byte, and the pool and its chains stay sound after every step. TAVELO_HISTORY_SEED=N
// replays one run.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/song_file.h"
#include "history/undo_history.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/song_structure.h"
#include "state/engine_lock.h"
#include "tests/transport/transport_harness.h"
#include "transport/quantize.h"
#include "transport/record_start.h"
#include "transport/record_store.h"
#include "transport/song_mode.h"

namespace {

using Bytes = std::vector<char>;

constexpr int kPatterns = 3;  // the changes fall on the first tracks of the first patterns
constexpr int kTracks = 4;

// files[at] is the song file the history should give back at position at; a new change drops the
// files past at, as redo can no longer reach them.
struct HistoryRandom : TransportTest {
    UndoHistory history;
    TimebaseSettings timebase;
    std::mt19937 random;
    std::vector<Bytes> files;  // the song file at every position of the history
    size_t at = 0;
    // While true, the engine runs 5 ms after each step and change never picks kind 10.
    bool playing = false;

    void SetUp() override {
        TransportTest::SetUp();
        transport.history = &history;
    }

    // Modulo of the generator's output, so n must be positive; pick(3) gives 0, 1 or 2.
    int pick(int n) { return int(random() % uint32_t(n)); }

    Bytes songFile() {
        // One file per test: ctest runs the tests side by side.
        const std::string path =
            ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".SNG";
        EXPECT_TRUE(saveSongFile(*state, timebase, song, path.c_str()).done);
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    Events someNotes() {
        Events events;
        // Between 1 and 12 notes, starting up to 199 ticks after bar one, each 1 to 90 ticks long,
        // with starts 1 to 300 ticks apart. The stable sort keeps records of equal tick in the
        // order pushed, so a note's off stays before a later note's on.
        uint32_t tick = kBarOne + uint32_t(pick(200));
        for (int n = pick(12) + 1; n > 0; --n, tick += uint32_t(pick(300) + 1)) {
            const uint8_t key = uint8_t(36 + pick(48));
            events.push_back(noteOn(tick, key, uint8_t(pick(126) + 1)));
            events.push_back(noteOff(tick + uint32_t(pick(90) + 1), key));
        }
        std::stable_sort(events.begin(), events.end(), [](const EventRecord& a, const EventRecord& b) { return a.tick() < b.tick(); });
        return events;
    }

    // One change of a random kind; its name as the history gets it.
    const char* change() {
        const int p = pick(kPatterns), t = pick(kTracks);
        TrackSlot& slot = trackSlot(*state, p, t);
        // pick(10) while playing leaves out kind 10, which starts and stops the transport itself.
        const int kind = pick(playing ? 10 : 11);
        if (kind == 10) {
            state->currentTrack = int16_t(t);
            state->recordPattern = int16_t(p);
            state->currentPattern = int16_t(p);
            recordFromStart(transport, pick(2) ? RecordMode::replace : RecordMode::overdub);
            const uint8_t key = uint8_t(40 + pick(40));
            // Note-on somewhere in 3300–3399 and note-off in 3500–3599, then runWindow(300) before
            // stopping; nullptr tells run not to record a step for it.
            playInto(3300 + uint32_t(pick(100)), {0x90, key, 100});
            playInto(3500 + uint32_t(pick(100)), {0x80, key, 0});
            runWindow(300);
            stopButton(transport);
            return nullptr;  // the take makes its own step
        }
        if (kind == 0) {
            writeTrack(p, t, someNotes());  // halts the engine itself
            return "Event list";
        }
        // Keeps the engine halted while the chain or the table changes, until the function
        // returns.
        EngineHalt halt(*state);
        switch (kind) {
            case 1:
                if (slot.hasData) {
                    const int freed = removeEvents(*state, slot.firstEvent, [this](EventRecord*) { return pick(3) == 0; });
                    // removeEvents returns the number of blocks it freed, which comes off
                    // blockCount so the pool accounting still holds; orderNoteOffs then runs over
                    // what remains.
                    slot.blockCount = uint16_t(slot.blockCount - freed);
                    orderNoteOffs(*state, slot.firstEvent);
                }
                return "Delete Events";
            case 2:
                slot.channel = uint8_t(pick(17));
                slot.transpose = int8_t(pick(49) - 24);
                slot.velocity = int8_t(pick(41) - 20);
                slot.delay = int8_t(pick(21) - 10);
                slot.mute = uint8_t(pick(2));
                return "Track list";
            case 3: storeName(slot.name, trackNameFromTyped("TAKE " + std::to_string(pick(1000)))); return "Track list";
            case 4: clearTrack(*state, p, t); return "Clear Track";
            case 5:
                // The partner is any track of the same pattern, possibly the track itself.
                std::swap(slot, trackSlot(*state, p, pick(kTracks)));
                noteChainChange(*state);
                return "Track list";
            case 6:
                if (slot.hasData) {
                    slot.quantize = uint8_t(std::array{0, 4, 8, 16, 48}[size_t(pick(5))]);
                    quantizeChain(*state, slot.firstEvent, slot.quantize, {});
                }
                return "Quantize";
            // The tempo track's first event gets a first byte from 40 to 199.
            case 7: state->tempoTrack.firstEvent->bytes[0] = uint8_t(40 + pick(160)); return "Event list";
            case 8: {
                // One of the first six arrangement entries gets a user pattern and a transpose of
                // −12 to +12.
                ArrangementEntry& entry = arrangementEntry(*state, pick(6));
                entry.patternNumber = uint8_t(pick(kUserPatterns));
                entry.pattern = &state->patternTable[entry.patternNumber];
                entry.transpose = int8_t(pick(25) - 12);
                return "Arrangement";
            }
            default:
                storeName(state->patternTable[p].name, patternNameFromTyped(p, "SONG " + std::to_string(pick(100))));
                return "Track list";
        }
    }

    void check(const char* what) {
        ASSERT_TRUE(poolConsistent(*state)) << what << " at " << at;
        ASSERT_EQ(songFile(), files[at]) << what << " at " << at;
    }

    void run(uint32_t seed, int steps) {
        SCOPED_TRACE("TAVELO_HISTORY_SEED=" + std::to_string(seed));
        random.seed(seed);
        resetHistory(history, *state);
        files = {songFile()};
        at = 0;
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int action = pick(10);
            if (action < 6) {
                // A change the history takes no step for leaves the files as they are. Otherwise,
                // from at 2 with 5 files, resize keeps 3 and the new file becomes files[3].
                const uint64_t before = history.position;
                if (const char* name = change()) recordChanges(history, *state, name);
                if (history.position != before) {
                    files.resize(++at);
                    files.push_back(songFile());
                }
                ASSERT_NO_FATAL_FAILURE(check("change"));
            } else if (action < 8) {
                const bool done = undoStep(history, *state) == ExchangeResult::done;
                // Undo must succeed exactly when the history is past its first position.
                ASSERT_EQ(done, at > 0);
                if (done) --at;
                ASSERT_NO_FATAL_FAILURE(check("undo"));
            } else {
                const bool done = redoStep(history, *state) == ExchangeResult::done;
                // Redo must succeed exactly when a later file exists.
                ASSERT_EQ(done, at + 1 < files.size());
                if (done) ++at;
                ASSERT_NO_FATAL_FAILURE(check("redo"));
            }
            if (playing) advance(5);
        }
        while (undoStep(history, *state) == ExchangeResult::done) --at;
        ASSERT_EQ(at, 0u);
        ASSERT_NO_FATAL_FAILURE(check("everything undone"));
        while (redoStep(history, *state) == ExchangeResult::done) ++at;
        ASSERT_EQ(at + 1, files.size());
        ASSERT_NO_FATAL_FAILURE(check("everything redone"));
    }

    std::vector<uint32_t> seeds() {
        // TAVELO_HISTORY_SEED replaces the three default seeds with one.
        if (const char* seed = std::getenv("TAVELO_HISTORY_SEED")) return {uint32_t(std::strtoul(seed, nullptr, 10))};
        return {1, 2, 3};
    }
};

TEST_F(HistoryRandom, EveryUndoAndRedoGivesBackTheSongFileByteForByte) {
    for (uint32_t seed : seeds()) ASSERT_NO_FATAL_FAILURE(run(seed, 300));
}

TEST_F(HistoryRandom, WhileTheSongPlays) {
    playFromStart(transport);
    playing = true;
    // Runs seed + 100 for 100 steps while the song plays.
    ASSERT_NO_FATAL_FAILURE(run(seeds().front() + 100, 100));
    stopButton(transport);
}

TEST_F(HistoryRandom, WithThePoolNearlyFull) {
    // Each seed runs with an offset of 200, for 200 steps, after fillPoolLeaving(60).
    fillPoolLeaving(60);
    for (uint32_t seed : seeds()) ASSERT_NO_FATAL_FAILURE(run(seed + 200, 200));
}

}  // namespace
