/*
 * Builds event records and record lists for tests, writes those lists as pool chains and reads
 * chains back. Writing goes through `beginChain`, `appendRecord` and `endChain`, then
 * `detachChain`, and for tracks `storeChain`, which replaces the track's previous chain. Reading
 * walks either every record with `nextSlot` or events only with `nextEvent`. `ChainFixture` owns a
 * pool along with the pattern and arrangement tables that its state points into, and it releases
 * the pool when destroyed.
 */
#include "tests/support/chain_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "driver/event_pool.h"

EventRecord makeRecord(uint8_t status, uint32_t tick, uint8_t byte0, uint8_t byte1) {
    // Value-initialising the record zeroes the unused bytes, which matters because `sameRecords`
    // compares whole records with `memcmp`.
    EventRecord r{};
    r.bytes[0] = byte0;
    r.bytes[1] = byte1;
    r.setTick(tick);
    r.setStatus(status);
    return r;
}

EventRecord noteOn(uint32_t tick, uint8_t key, uint8_t velocity, uint8_t channel) {
    // The channel is ORed into the low four bits of the 0x90 status.
    return makeRecord(uint8_t(0x90 | channel), tick, key, velocity);
}

EventRecord noteOff(uint32_t tick, uint8_t key, uint8_t channel) {
    return makeRecord(uint8_t(0x80 | channel), tick, key, 64);
}

EventRecord controller(uint32_t tick, uint8_t number, uint8_t value, uint8_t channel) {
    return makeRecord(uint8_t(0xB0 | channel), tick, number, value);
}

Events controllers(int count, uint32_t firstTick, uint32_t step) {
    Events events;
    // The values wrap at 128 to stay in the 7-bit data range, so record 130 gets the value 2.
    for (int i = 0; i < count; ++i) events.push_back(controller(firstTick + uint32_t(i) * step, 7, uint8_t(i % 128)));
    return events;
}

Events noteRun(const NoteRun& run) {
    Events events;
    events.reserve(2 * size_t(run.count));
    for (int i = 0; i < run.count; ++i) {
        // For example, with spacing 20 and `offGrid` set, note 9 starts at `firstTick` + 180 + 2.
        const uint32_t on = run.firstTick + uint32_t(i) * run.spacing + (run.offGrid ? uint32_t(i % 7) : 0);
        // With `lowKey` 36, `keys` 3 and `keyStep` 2, note 4 gets key 36 + 1 × 2 = 38. A `keys` of
        // 0 would divide by zero.
        const auto key = uint8_t(run.lowKey + (i % run.keys) * run.keyStep);
        events.push_back(noteOn(on, key, 100, run.channel));
        events.push_back(noteOff(on + run.length, key, run.channel));
    }
    return events;
}

Events joined(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Events chainRecords(const SequencerState& state, EventRecord* first) {
    Events records;
    // `nextSlot` visits continuation records too, unlike the `nextEvent` walk in `chainTicks`.
    for (EventRecord* p = first; !isChainEnd(p); p = nextSlot(state, p)) records.push_back(*p);
    return records;
}

std::vector<uint32_t> chainTicks(const SequencerState& state, EventRecord* first) {
    std::vector<uint32_t> ticks;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) ticks.push_back(p->tick());
    return ticks;
}

bool sameRecords(const Events& a, const Events& b) {
    // The emptiness test keeps `memcmp` from being called on two empty vectors' data pointers.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(EventRecord)) == 0);
}

ChainFixture::ChainFixture(int segments) : patterns(kPatternCount), arrangement(kArrangementEntries) {
    state.segmentsRequested = int16_t(segments);
    if (createEventPool(state) != 0) ADD_FAILURE() << "no event pool";
    state.patternTable = patterns.data();
    // The table pointer starts one entry into the vector, so entry -1 still lies inside the
    // vector.
    state.arrangementTable = arrangement.data() + 1;
    state.stopped.store(1);
    for (Pattern& p : patterns)
        for (TrackSlot& t : p.track) {
            // Each name is filled with spaces and has no terminator written, which the delete
            // test's ten-space name relies on.
            t.loopEnd = kNoLoop;
            std::memset(t.name, ' ', kNameLength);
        }
}

ChainFixture::~ChainFixture() { releaseEventPool(state); }

EventRecord* storeRecords(SequencerState& state, int pattern, int track, const Events& records) {
    EventRecord* w = beginChain(state);
    for (const EventRecord& r : records) w = appendRecord(state, w, r);
    // On failure the test gets a non-fatal failure and nullptr, and the track is left as it was.
    if (!endChain(state, w)) {
        ADD_FAILURE() << "pool too small for the chain";
        return nullptr;
    }
    storeChain(state, pattern, track, detachChain(state));
    return state.patternTable[pattern].track[track].firstEvent;
}

void storeConductorRecords(SequencerState& state, ConductorHeader& header, const Events& records) {
    // The old chain is freed first so that its blocks are available to the new one.
    if (header.firstEvent) freeChain(state, header);
    EventRecord* w = beginChain(state);
    for (const EventRecord& r : records) w = appendRecord(state, w, r);
    // The header is cleared before the `endChain` check, so a failed build leaves it empty.
    header = ConductorHeader{};
    if (!endChain(state, w)) {
        ADD_FAILURE() << "pool too small for the chain";
        return;
    }
    const DetachedChain chain = detachChain(state);
    header.firstEvent = header.playEvent = chain.first;
    header.blockCount = chain.blockCount;
}

EventRecord* ChainFixture::writeTrack(int pattern, int track, const Events& records) {
    return storeRecords(state, pattern, track, records);
}

void ChainFixture::occupyAllBut(uint32_t keep) {
    // n blocks hold 32n - 1 records and the end record.
    const uint32_t blocks = state.freeBlocks - keep;
    // For example, 20 free blocks with `keep` 3 gives 17 blocks, filled by 17 × 32 − 1 = 543
    // records. The count assumes the filler track holds nothing beforehand.
    Events filler(blocks * kRecordsPerBlock - 1, controller(0, 7, 100));
    writeTrack(kTakePattern, kTracksPerPattern - 1, filler);
}
