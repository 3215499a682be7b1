/*
 * Builds and edits the timing harness's song directly in the sequencer's pool. writeTrack streams
 * records into a new chain and stores it in a pattern's track slot. Both public functions hold an
 * EngineHalt while writing. writeDenseSong fills pattern 0, and editUnplayedTrack replaces one
 * track of the take pattern with 300 seed-derived notes.
 */
#include "bench/timing/dense_song.h"

#include "state/engine_lock.h"
#include "song/chain.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kEditedPattern = kTakePattern;  // its player is idle, so no notes are released
constexpr uint32_t kEditedNotes = 300;

// Returns false as soon as appendRecord gives null or endChain fails, leaving the slot unstored.
bool writeTrack(SequencerState& state, int pattern, int track, const Events& records) {
    EventRecord* w = beginChain(state);
    for (const EventRecord& r : records) {
        w = appendRecord(state, w, r);
        if (!w) return false;
    }
    if (!endChain(state, w)) return false;
    storeChain(state, pattern, track, detachChain(state));
    return true;
}

}  // namespace

bool writeDenseSong(SequencerState& state, uint32_t notes) {
    // One halt covers the writes of all 24 tracks.
    EngineHalt halt(state);
    for (int track = 0; track < kDenseTracks; ++track) {
        Events records;
        const uint8_t key = uint8_t(kFirstKey + track);
        const uint8_t channel = uint8_t(track % 16);
        for (uint32_t n = 0; n < notes; ++n) {
            // Note n starts n sixteenths after bar one; for example, note 2 is at kBarOne + 96 and
            // its note-off at kBarOne + 120.
            const uint32_t t = kBarOne + n * kSixteenth;
            records.push_back(noteOn(t, key, 100, channel));
            records.push_back(noteOff(t + kNoteLength, key, channel));
        }
        if (!writeTrack(state, 0, track, records)) return false;
    }
    return true;
}

bool editUnplayedTrack(SequencerState& state, uint32_t seed) {
    Events records;
    for (uint32_t n = 0; n < kEditedNotes; ++n)
        records.push_back(noteOn(kBarOne + n * 12 + seed % 7, uint8_t(40 + (seed + n) % 40), 90));
    // The halt begins only after the records are built, so the engine waits only for the write.
    EngineHalt halt(state);
    return writeTrack(state, kEditedPattern, int(seed % kDenseTracks), records);
}
