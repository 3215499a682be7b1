#include <algorithm>
#include <vector>

#include "song/block_link.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/chain_skip.h"

EventRecord* moveEvent(SequencerState& state, EventRecord* first, EventRecord* p, int32_t delta) {
    if (delta == 0 || isChainEnd(p)) return p;
    noteChainChange(state);
    const uint32_t newTick = uint32_t(std::clamp<int64_t>(int64_t(p->tick()) + delta, 0, kLastTick));
    // Moved later the event goes before events already at its new tick, moved earlier after them.
    auto before = [newTick, later = delta > 0](uint32_t tick) { return later ? tick < newTick : tick <= newTick; };

    std::vector<EventRecord> group(size_t(eventLength(state, p)));
    EventRecord* r = p;
    for (EventRecord& g : group) g = *r, r = nextSlot(state, r);
    EventRecord* groupEnd = r;
    group[0].setTick(newTick);

    // Its new place lies among the events before it, or else among those after it.
    EventRecord* target = findFirstNot(state, first, before, p);
    if (target != p) {
        // Records from target up to p move later by the group's length.
        EventRecord* to = prevSlot(state, groupEnd);
        for (EventRecord* from = prevSlot(state, p);; from = prevSlot(state, from), to = prevSlot(state, to)) {
            *to = *from;
            if (from == target) break;
        }
    } else {
        target = findFirstNot(state, groupEnd, before);
        if (target == groupEnd) {
            *p = group[0];
            return p;
        }
        // Records from the group's end up to target move earlier by the group's length.
        EventRecord* to = p;
        for (EventRecord* from = groupEnd; from != target; from = nextSlot(state, from), to = nextSlot(state, to))
            *to = *from;
        target = to;
    }
    EventRecord* w = target;
    for (const EventRecord& g : group) *w = g, w = nextSlot(state, w);
    return target;
}
