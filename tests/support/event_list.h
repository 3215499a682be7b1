#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "state/sequencer_state.h"
#include "song/chain.h"

// One event as the tests compare it.
struct Ev {
    uint8_t status;
    uint32_t tick;
    uint8_t data1;
    uint8_t data2;
    bool operator==(const Ev&) const = default;
};

using Evs = std::vector<Ev>;

inline std::ostream& operator<<(std::ostream& out, const Ev& e) {
    return out << "{0x" << std::hex << int(e.status) << std::dec << ", " << e.tick << ", " << int(e.data1) << ", "
               << int(e.data2) << "}";
}

// The events of a chain (continuation records skipped), data bytes as whole bytes for
// conductor records.
inline std::vector<Ev> eventsOf(SequencerState& state, EventRecord* first) {
    std::vector<Ev> out;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        bool whole = p->status() >= 0xF0;
        out.push_back({p->status(), p->tick(), whole ? p->bytes[0] : p->data1(), whole ? p->bytes[1] : p->data2()});
    }
    return out;
}

