#pragma once
#include <atomic>
#include <cstdint>

#include "state/sequencer_state.h"

// The program's answer to kInputBufferMessage. The program may call only the library's three
// exports, so it gives input buffer `index` back by clearing its bit; the library queues the
// buffer at the input device again on its next turn. Safe from any thread.
inline void acknowledgeInputBuffer(SequencerState& state, int index) {
    if (index < 0 || index >= kInputBufferCount) return;
    state.returnedInputBuffers.fetchAnd(~(uint32_t(1) << index));
}
