#include "files/track_record.h"

#include <cstring>

#include "files/file_buffer.h"
#include "files/little_endian.h"
#include "song/chain.h"
#include "song/timebase.h"

namespace {

constexpr uint8_t kMaxPort = 1;
constexpr uint8_t kMaxChannel = 16;  // 16 keeps each event's own channel
constexpr uint8_t kMaxCompress = 4;

// Link and end codes never travel in a file; taking them in would break the chain.
bool isStorableRecord(const EventRecord& r) {
    uint8_t s = r.status();
    return s != kStatusForwardLink && s != kStatusBackLink && s != kStatusEndOfTrack;
}

bool isConductorRecord(const EventRecord& r, ConductorKind kind) {
    if (kind == ConductorKind::tempo) return r.status() == kStatusTempo && r.bytes[0] >= 1;
    return r.status() == kStatusSignature && isValidSignature(r.bytes[0], r.bytes[1]);
}

// Blocks a chain of n records takes (the end-of-track record included); the pool must keep
// one block beyond them for endChain, and the chain must stay within a countable size.
bool fitsInPool(const SequencerState& state, uint32_t n) {
    uint64_t blocks = uint64_t(n) / kRecordsPerBlock + 1;
    return blocks + 1 <= state.freeBlocks && blocks + 1 <= kMaxChainBlocks;
}

RecordFault checkCount(const SequencerState& state, uint32_t n) {
    if (uint64_t(n) * sizeof(EventRecord) > fileBytesLeft()) return RecordFault::endsEarly;
    if (!fitsInPool(state, n)) return RecordFault::tooBig;
    return RecordFault::none;
}

void putRecords(const SequencerState& state, EventRecord* first, uint32_t n) {
    EventRecord* p = first;
    for (uint32_t i = 0; i < n; ++i, p = nextSlot(state, p)) putBytes(p->bytes, sizeof p->bytes);
}

// Appends n records from the file to a new chain in the pool's free blocks; test decides
// which records are acceptable. Nothing is detached unless every record was good.
template <typename Test>
RecordFault readChain(SequencerState& state, uint32_t n, Test acceptable, DetachedChain& chain) {
    EventRecord* w = beginChain(state);
    for (uint32_t i = 0; i < n; ++i) {
        EventRecord record;
        if (!getBytes(record.bytes, sizeof record.bytes)) return RecordFault::endsEarly;
        if (!acceptable(record)) return RecordFault::damaged;
        w = appendRecord(state, w, record);
    }
    if (!endChain(state, w)) return RecordFault::tooBig;
    chain = detachChain(state);
    // A damaged file may hold its events out of order; every search needs them in order.
    sortChain(state, chain.first);
    return RecordFault::none;
}

}  // namespace

FileResult recordFaultResult(RecordFault fault) {
    switch (fault) {
        case RecordFault::tooBig: return fileRefused(kFileTooBigMessage);
        case RecordFault::endsEarly: return fileRefused(kFileEndsEarlyMessage);
        case RecordFault::damaged:
        case RecordFault::none: break;
    }
    return fileRefused(kFileDamagedMessage);
}

uint32_t countRecords(const SequencerState& state, EventRecord* first) {
    uint32_t n = 0;
    for (EventRecord* p = first; p->status() != kStatusEndOfTrack; p = nextSlot(state, p)) ++n;
    return n;
}

uint32_t songBlockTotal(const SequencerState& state) {
    uint32_t total = 0;
    for (int p = 0; p <= kParallelPattern; ++p)
        for (const TrackSlot& slot : state.patternTable[p].track)
            if (slot.hasData) total += slot.blockCount;
    return total;
}

void writeTrackRecord(const SequencerState& state, const TrackSlot& slot) {
    uint8_t head[kTrackRecordHeaderBytes] = {};
    head[0] = uint8_t(slot.velocity);
    head[1] = slot.channel;
    head[2] = slot.quantize;
    head[3] = slot.mute;
    head[4] = uint8_t(slot.transpose);
    head[5] = slot.compress;
    put32(head + 6, slot.loopEnd);
    put16(head + 10, slot.blockCount);
    head[12] = uint8_t(slot.delay);
    head[13] = slot.port;
    std::memcpy(head + 14, slot.name, kNameLength);
    uint32_t n = countRecords(state, slot.firstEvent);
    put32(head + 34, n);
    putBytes(head, sizeof head);
    putRecords(state, slot.firstEvent, n);
}

RecordFault readTrackRecord(SequencerState& state, TrackSlot& slot) {
    uint8_t head[kTrackRecordHeaderBytes];
    if (!getBytes(head, sizeof head)) return RecordFault::endsEarly;
    // Values the engine uses as table indexes or shift counts must be in range.
    if (head[13] > kMaxPort || head[1] > kMaxChannel || head[5] > kMaxCompress) return RecordFault::damaged;
    uint32_t n = get32(head + 34);
    if (RecordFault fault = checkCount(state, n); fault != RecordFault::none) return fault;

    DetachedChain chain{};
    RecordFault fault = readChain(state, n, isStorableRecord, chain);
    if (fault != RecordFault::none) return fault;

    slot.velocity = int8_t(head[0]);
    slot.channel = head[1];
    slot.quantize = head[2];
    slot.mute = head[3];
    slot.transpose = int8_t(head[4]);
    slot.compress = head[5];
    slot.loopEnd = get32(head + 6);
    slot.delay = int8_t(head[12]);
    slot.port = head[13];
    std::memcpy(slot.name, head + 14, kNameLength);
    slot.name[kNameLength] = 0;
    // The stored block count is only a hint; the pool's accounting takes the real one.
    slot.blockCount = chain.blockCount;
    slot.firstEvent = slot.playEvent = chain.first;
    slot.hasData = 1;
    return RecordFault::none;
}

void writeChainRecord(const SequencerState& state, const ConductorHeader& header) {
    uint8_t head[6];
    uint32_t n = countRecords(state, header.firstEvent);
    put16(head, header.blockCount);
    put32(head + 2, n);
    putBytes(head, sizeof head);
    putRecords(state, header.firstEvent, n);
}

RecordFault readChainRecord(SequencerState& state, ConductorHeader& header, ConductorKind kind) {
    freeChain(state, header);

    uint8_t head[6];
    if (!getBytes(head, sizeof head)) return RecordFault::endsEarly;
    uint32_t n = get32(head + 2);
    // Bar and tempo arithmetic needs a signature event to start from.
    if (kind == ConductorKind::signature && n == 0) return RecordFault::damaged;
    if (RecordFault fault = checkCount(state, n); fault != RecordFault::none) return fault;

    DetachedChain chain{};
    RecordFault fault =
        readChain(state, n, [kind](const EventRecord& r) { return isConductorRecord(r, kind); }, chain);
    if (fault != RecordFault::none) return fault;
    header.firstEvent = header.playEvent = chain.first;
    header.blockCount = chain.blockCount;
    return RecordFault::none;
}
