#include <array>
#include <vector>

#include "song/chain.h"
#include "song/chain_place.h"

namespace {

bool isSorted(const SequencerState& state, EventRecord* first) {
    if (isChainEnd(first)) return true;
    uint32_t previous = first->tick();
    for (EventRecord* p = nextEvent(state, first); !isChainEnd(p); p = nextEvent(state, p)) {
        if (p->tick() < previous) return false;
        previous = p->tick();
    }
    return true;
}

struct Group {
    uint32_t tick;
    uint32_t start;   // index of its first record in the copy
    uint32_t length;  // records
};

// Stable by tick: two counting passes of 10 bits cover the 20-bit ticks.
void sortByTick(std::vector<Group>& groups) {
    std::vector<Group> other(groups.size());
    for (int shift = 0; shift < 20; shift += 10) {
        std::array<uint32_t, 1025> start{};
        for (const Group& g : groups) ++start[((g.tick >> shift) & 0x3FF) + 1];
        for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        for (const Group& g : groups) other[start[(g.tick >> shift) & 0x3FF]++] = g;
        groups.swap(other);
    }
}

}  // namespace

// The order that exchanging neighbours until no pass exchanges gives (a stable sort of the
// events, each with its continuation records), in linear time.
void sortChain(SequencerState& state, EventRecord* first) {
    if (isSorted(state, first)) return;
    noteChainChange(state);
    std::vector<EventRecord> records;
    std::vector<Group> groups;
    for (EventRecord* p = first; !isChainEnd(p); p = nextSlot(state, p)) {
        // Records before the first event (only in a damaged chain) stay in front.
        if (startsEvent(p) || groups.empty())
            groups.push_back({startsEvent(p) ? p->tick() : 0, uint32_t(records.size()), 0});
        records.push_back(*p);
        ++groups.back().length;
    }
    sortByTick(groups);
    EventRecord* w = first;
    for (const Group& g : groups)
        for (uint32_t i = 0; i < g.length; ++i) *w = records[g.start + i], w = nextSlot(state, w);
}
