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
    if (isSorted(state, first)) {
        orderNoteOffs(state, first);
        return;
    }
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
    orderNoteOffs(state, first);
}

EventRecord* orderNoteOffs(SequencerState& state, EventRecord* first, EventRecord* follow) {
    // Per channel and key: the open notes, and how many of the latest opened at `tick`
    // (a note-off ends the latest open note, as findNoteOff pairs them).
    struct Key {
        uint32_t open = 0;
        uint32_t openedHere = 0;
        uint32_t tick = 0;
    };
    std::array<Key, 16 * 128> keys{};
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p) && !isNoteOff(p)) continue;
        const uint32_t tick = p->tick();
        Key& key = keys[size_t((p->status() & 0x0F) * 128 + p->data1())];
        if (isNoteOn(p)) {
            if (key.tick != tick) key.openedHere = 0, key.tick = tick;
            ++key.open, ++key.openedHere;
            continue;
        }
        if (key.open == 0) continue;
        --key.open;
        if (key.tick != tick || key.openedHere == 0) continue;
        if (key.open < key.openedHere) {
            // Ends a note that started here: a note of no length, which stays as it is.
            --key.openedHere;
            continue;
        }
        // Ends an earlier note: its place is before the first note-on of the key here.
        EventRecord* q = p;
        for (EventRecord* r = prevEvent(state, p); startsEvent(r) && r->tick() == tick; r = prevEvent(state, r))
            if (isNoteOn(r) && (r->status() & 0x0F) == (p->status() & 0x0F) && r->data1() == p->data1()) q = r;
        if (q == p) continue;
        noteChainChange(state);
        const EventRecord off = *p;
        EventRecord* followed = nullptr;
        for (EventRecord* r = q; r != p && follow; r = nextSlot(state, r))
            if (r == follow) followed = nextSlot(state, r);
        if (follow == p) followed = q;
        for (EventRecord *to = p, *from = prevSlot(state, p);; to = from, from = prevSlot(state, from)) {
            *to = *from;
            if (from == q) break;
        }
        *q = off;
        if (followed) follow = followed;
    }
    return follow;
}
