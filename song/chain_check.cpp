/*
 * Walks an event chain once, checking the rules selected by the bits of rules, and returns a
 * description of the first fault or an empty string. Open notes are tracked per channel and key as
 * a stack of start ticks. A note-on pushes its tick, a note-off pops the latest, and any tick left
 * at the end is a note-on without its note-off. Steps are counted against the pool's capacity so
 * that a looping chain still ends the walk.
 */
#include "song/chain_check.h"

#include <array>
#include <vector>

#include "song/chain.h"

namespace {

std::string at(uint32_t tick) { return " at tick " + std::to_string(tick); }

std::string keyName(const EventRecord* p) {
    // Channels are printed one-based: a status of 0x93 names channel 4.
    return "key " + std::to_string(p->data1()) + " channel " + std::to_string((p->status() & 0x0F) + 1);
}

}  // namespace

std::string chainFault(const SequencerState& state, EventRecord* first, unsigned rules) {
    // The start ticks of the open notes of each channel and key, latest last: a note-off
    // ends the latest (the pairing findNoteOff uses).
    std::vector<std::array<std::vector<uint32_t>, 128>> open(16);
    // A damaged chain may loop; no chain holds more records than the pool.
    const uint64_t limit = uint64_t(state.poolBlockCount) * kSlotsPerBlock + 1;
    uint64_t steps = 0;
    uint32_t previous = 0;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (++steps > limit) return "the chain does not end";
        // Records that do not start an event carry no tick to compare and are passed over.
        if (!startsEvent(p)) continue;
        const uint32_t tick = p->tick();
        if ((rules & kRuleTimeOrder) && tick < previous)
            return "event" + at(tick) + " after an event" + at(previous);
        previous = tick;
        if (!isNoteOn(p) && !isNoteOff(p)) continue;
        std::vector<uint32_t>& starts = open[p->status() & 0x0F][p->data1()];
        if (isNoteOn(p)) {
            starts.push_back(tick);
            continue;
        }
        if (starts.empty()) {
            if (rules & kRuleNotePairs) return "note-off of " + keyName(p) + at(tick) + " has no note-on";
            continue;
        }
        // The latest open start equals this tick while an earlier note of the key is still open,
        // so a note-on at this tick came first. Example: on at 100, on at 200, off at 200 gives
        // back 200 and front 100, which is a fault.
        if ((rules & kRuleOffBeforeOn) && starts.back() == tick && starts.front() < tick)
            return "note-off of " + keyName(p) + at(tick) + " comes after a note-on of that key at the same tick";
        // When this rule is off, the note-off still ends the latest open note.
        starts.pop_back();
    }
    // Unmatched note-ons are reported by lowest channel, then lowest key, giving that key's
    // earliest open start.
    if (rules & kRuleNotePairs)
        for (int channel = 0; channel < 16; ++channel)
            for (int key = 0; key < 128; ++key)
                if (!open[size_t(channel)][size_t(key)].empty())
                    return "note-on of key " + std::to_string(key) + " channel " + std::to_string(channel + 1) +
                           at(open[size_t(channel)][size_t(key)].front()) + " has no note-off";
    return {};
}
