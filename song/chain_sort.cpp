#include <algorithm>
#include <vector>

#include "song/chain.h"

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

}  // namespace

// A stable sort of the events with their continuation records: the same order that
// exchanging neighbours until no pass exchanges gives, without its quadratic cost.
void sortChain(SequencerState& state, EventRecord* first) {
    if (isSorted(state, first)) return;
    std::vector<EventRecord> records;
    std::vector<Group> groups;
    for (EventRecord* p = first; !isChainEnd(p); p = nextSlot(state, p)) {
        // Records before the first event (only in a damaged chain) stay in front.
        if (startsEvent(p) || groups.empty())
            groups.push_back({startsEvent(p) ? p->tick() : 0, uint32_t(records.size()), 0});
        records.push_back(*p);
        ++groups.back().length;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.tick < b.tick; });
    EventRecord* w = first;
    for (const Group& g : groups)
        for (uint32_t i = 0; i < g.length; ++i) *w = records[g.start + i], w = nextSlot(state, w);
}
