#include "driver/midi_input_record.h"

#include <cstring>

#include "driver/engine.h"
#include "driver/midi_input.h"
#include "platform/midi/devices.h"
#include "state/pool_poison.h"
#include "song/block_link.h"
#include "song/chain.h"

namespace {

constexpr uint8_t kClosingVelocity = 64;

// Per channel and key: how many notes of it the take holds, and where the latest began.
struct HeldKey {
    uint8_t count;
    uint32_t since;
};
HeldKey heldKeys[kChannelCount][128];
uint16_t inputHeard;  // the input handle of the last housekeeping turn

HeldKey& heldKey(const EventRecord& event) { return heldKeys[event.status() & 0x0F][event.data1()]; }

// Nothing is written yet: the take begins empty at the pool's first free slot.
bool takeIsEmpty(const SequencerState& state) { return state.recordWrite == state.poolFirstSlot; }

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
    // What an earlier take held is not this one's.
    if (takeIsEmpty(state)) std::memset(heldKeys, 0, sizeof heldKeys);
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

bool recordTakeEvent(SequencerState& state, const EventRecord& event) {
    const bool off = isNoteOff(&event);
    if (off && (takeIsEmpty(state) || heldKey(event).count == 0)) return false;
    if (!writeRecord(state, event)) return false;
    HeldKey& key = heldKey(event);
    if (off) --key.count;
    if (isNoteOn(&event)) {
        if (key.count < UINT8_MAX) ++key.count;
        key.since = event.tick();
    }
    return true;
}

void endTakeNotes(SequencerState& state, uint32_t tick) {
    if (!state.recording.load() || !state.recordEnabled.load() || takeIsEmpty(state)) return;
    for (uint8_t channel = 0; channel < kChannelCount; ++channel)
        for (uint8_t note = 0; note < 128; ++note)
            for (HeldKey& key = heldKeys[channel][note]; key.count > 0; --key.count) {
                EventRecord off{};
                off.setStatus(uint8_t(0x80 | channel));
                off.setData1(note);
                off.setData2(kClosingVelocity);
                off.setTick(tick > key.since ? tick : key.since);
                if (!writeRecord(state, off)) return;
            }
}

void serveTakeNotes(SequencerState& state, uint32_t nowMs) {
    if (state.closeTakeNotesRequest.load()) {
        // The take heard up to the tick before the position it stopped or jumped from.
        const uint32_t at = eventTick(state, kQueuedByLibrary);
        endTakeNotes(state, at > 0 ? at - 1 : 0);
        state.closeTakeNotesRequest.store(0);
    }
    const uint16_t input = state.midiIn.load();
    const bool gone = (inputHeard != 0 && input != inputHeard) || midi::inputLost(input);
    inputHeard = input;
    if (gone) endTakeNotes(state, eventTick(state, uint64_t(nowMs) * 1000));
}
