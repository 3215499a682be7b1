#pragma once
#include <sanitizer/asan_interface.h>

#include "state/event_block.h"

// In an AddressSanitizer build a block in the pool's free list has its records poisoned, so
// that a read or write through a pointer kept into a freed chain is reported where it
// happens. The link slots stay open: the free list is walked through them (and with them, as
// the sanitizer works in 8-byte granules, the last bytes of every other block's last record).
// Elsewhere these are no-ops.

inline void poisonBlockRecords(EventBlock* block) {
    ASAN_POISON_MEMORY_REGION(&block->slot[kFirstRecordSlot], kRecordsPerBlock * sizeof(EventRecord));
}

inline void unpoisonBlockRecords(EventBlock* block) {
    ASAN_UNPOISON_MEMORY_REGION(&block->slot[kFirstRecordSlot], kRecordsPerBlock * sizeof(EventRecord));
}
