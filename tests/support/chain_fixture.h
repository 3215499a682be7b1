#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "state/sequencer_state.h"
#include "song/chain.h"
#include "song/timebase.h"

// A small pool with an empty pattern table and arrangement table, and helpers to write chains from a list of
// records and to read them back.
using Events = std::vector<EventRecord>;

EventRecord makeRecord(uint8_t status, uint32_t tick, uint8_t byte0 = 0, uint8_t byte1 = 0);
EventRecord noteOn(uint32_t tick, uint8_t key, uint8_t velocity = 100, uint8_t channel = 0);
EventRecord noteOff(uint32_t tick, uint8_t key, uint8_t channel = 0);
EventRecord controller(uint32_t tick, uint8_t number, uint8_t value, uint8_t channel = 0);
// count volume controllers from firstTick on, step ticks apart, told apart by their values.
Events controllers(int count, uint32_t firstTick = 0, uint32_t step = 10);
// A run of notes for large tracks: note i starts at firstTick + i * spacing (i % 7 ticks off
// the grid when offGrid), lasts `length` ticks and has the key lowKey + (i % keys) * keyStep.
struct NoteRun {
    int count = 0;
    uint32_t spacing = 20;
    uint32_t length = 10;
    uint8_t lowKey = 36;
    int keys = 1;
    int keyStep = 1;
    uint8_t channel = 0;
    bool offGrid = false;
    uint32_t firstTick = kBarOne;
};
// Each note's note-on (velocity 100) followed by its note-off.
Events noteRun(const NoteRun& run);
// Lists joined in order, for mixing single records with sysexRecords/textRecords.
Events joined(std::initializer_list<Events> parts);

// The records of a chain from first up to, not including, its end record.
Events chainRecords(const SequencerState& state, EventRecord* first);
// The ticks of its events (continuation records skipped).
std::vector<uint32_t> chainTicks(const SequencerState& state, EventRecord* first);
bool sameRecords(const Events& a, const Events& b);

// Writes the records as the chain of a track through the rebuild, replacing what the track
// held; the track's first record, or nullptr (and a test failure) when the pool is too small.
// The caller halts the engine when it runs.
EventRecord* storeRecords(SequencerState& state, int pattern, int track, const Events& records);

// The same for a conductor chain (the tempo or a signature track), freeing what it held.
void storeConductorRecords(SequencerState& state, ConductorHeader& header, const Events& records);

struct ChainFixture {
    SequencerState state{};
    std::vector<Pattern> patterns;
    std::vector<ArrangementEntry> arrangement;

    explicit ChainFixture(int segments = 1);
    ~ChainFixture();
    ChainFixture(const ChainFixture&) = delete;
    ChainFixture& operator=(const ChainFixture&) = delete;

    TrackSlot& slot(int pattern, int track) { return patterns[size_t(pattern)].track[track]; }
    // Makes the records the track's chain (replacing what it held); returns its first record.
    EventRecord* writeTrack(int pattern, int track, const Events& records);
    // Leaves only `keep` free blocks by filling the last track of the take pattern.
    void occupyAllBut(uint32_t keep);
};
