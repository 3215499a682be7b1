#pragma once
#include <cstdint>

// The ticks a track function works on: from <= tick < to.
struct TickRange {
    uint32_t from;
    uint32_t to;
};
