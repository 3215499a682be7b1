/*
 * Lays out the event pool's fixed-size blocks: 34 six-byte records each, with 32 events between a
 * back link and a forward link, and 320 blocks to one 65280-byte segment.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "state/event_record.h"

// 34 slots: back link, 32 records, forward link.
constexpr int kSlotsPerBlock = 34;
constexpr int kFirstRecordSlot = 1;
constexpr int kLastRecordSlot = 32;
constexpr int kForwardLinkSlot = 33;
constexpr int kRecordsPerBlock = 32;

struct EventBlock {
    EventRecord slot[kSlotsPerBlock];
};
static_assert(sizeof(EventBlock) == 204);

constexpr int kBlocksPerSegment = 320;
constexpr size_t kSegmentBytes = 65280;
static_assert(kBlocksPerSegment * sizeof(EventBlock) == kSegmentBytes);
constexpr int kMaxSegments = 50;
