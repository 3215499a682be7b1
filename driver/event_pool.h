#pragma once
#include <cstddef>
#include <cstdint>

#include "state/sequencer_state.h"

// Memory source of the pool; tests replace it to make allocations fail.
using PoolAllocator = void* (*)(size_t bytes);
void setPoolAllocator(PoolAllocator allocator);  // nullptr restores the default

// Allocates and links the pool from state.segmentsRequested, at most maxSegments (the
// program's limit unless a caller without a window sizes the pool to its input). Returns 0 or 2.
int16_t createEventPool(SequencerState& state, int maxSegments = kMaxSegments);
void releaseEventPool(SequencerState& state);
