#include "driver/midi_input_record.h"

#include "driver/engine.h"
#include "driver/midi_input.h"
#include "state/pool_poison.h"
#include "song/block_link.h"

namespace {

// A block is written into only while two more follow it, so that the recording can always
// be closed with its end record and cut off the pool, however full the pool gets.
bool canEnter(const SequencerState& state, EventBlock* block) {
    EventBlock* after = block ? linkTarget(state, block->slot[kForwardLinkSlot]) : nullptr;
    return after && linkTarget(state, after->slot[kForwardLinkSlot]);
}

void outOfMemory(SequencerState& state) {
    state.memoryAvailable.store(uint8_t(0));
    state.recordEnabled.store(uint8_t(0));
}

}  // namespace

EventRecord* writeRecord(SequencerState& state, const EventRecord& record) {
    EventRecord* slot = state.recordWrite;
    if (!slot || !state.writeBlock) {
        outOfMemory(state);
        return nullptr;
    }
    if (slot->status() == kStatusForwardLink) {
        EventBlock* next = linkTarget(state, *slot);
        if (!canEnter(state, next)) {
            outOfMemory(state);
            return nullptr;
        }
        state.writeBlock = next;
        unpoisonBlockRecords(next);
        slot = &next->slot[kFirstRecordSlot];
    }
    *slot = record;
    state.recordWrite = slot + 1;
    return slot;
}

void SysexWriter::start(SequencerState& state, uint32_t tick) {
    EventRecord headRecord{};
    headRecord.setTick(tick);
    headRecord.setStatus(kStatusSysex);
    current = writeRecord(state, headRecord);
    nextByte = 0;
    head = true;
}

void SysexWriter::store(SequencerState& state, uint8_t byte) {
    if (!current) return;
    if (nextByte == (head ? 2 : 6)) {
        current = writeRecord(state, EventRecord{});
        if (!current) return;
        nextByte = 0;
        head = false;
    }
    current->bytes[nextByte++] = byte;
    if (byte == kStatusEndOfExclusive) current = nullptr;
}

uint32_t eventTick(const SequencerState& state, uint64_t arrivalUs) {
    const int64_t position = arrivalUs == kQueuedByLibrary ? int64_t(state.position.load())
                                                           : int64_t(positionAtArrival(state, arrivalUs));
    const int64_t tick = position - state.recordOffset;
    return uint32_t(tick < 0 ? 0 : tick > kLastTick ? kLastTick : tick);
}
