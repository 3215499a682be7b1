#pragma once
#include <cstdint>
#include <optional>

#include "state/event_record.h"

constexpr const char* kLocatorsReversedMessage = "Left locator can't be\nbigger than Right locator!";

// The ticks a track function works on: from <= tick < to.
struct TickRange {
    uint32_t from;
    uint32_t to;
};

// The whole track, or the ticks between the function locators; none when the right one lies
// before the left one.
inline std::optional<TickRange> locatorRange(bool betweenLocators, int32_t left, int32_t right) {
    if (!betweenLocators) return TickRange{0, kLastTick};
    if (right < left) return std::nullopt;
    return TickRange{uint32_t(left), uint32_t(right)};
}
