/*
 * Serializes each undo part into a flat byte image and rebuilds the part from it in the song's
 * event pool. takeImage picks the track, conductor or arrangement writer by part number, and
 * restoreImage picks the matching reader, which must consume the same layout in the same order.
 * Every record list is stored as a 32-bit count followed by raw records. blocksHeld and
 * blocksNeeded let the caller check pool room before a restore, and sameButSelection compares two
 * track images while ignoring note selection.
 */
#include "history/song_parts.h"

#include <cstring>

#include "song/arrangement.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/note_selection.h"
#include "song/song_structure.h"

namespace {

constexpr size_t kRecordBytes = sizeof(EventRecord);
constexpr size_t kNameBytes = kNameLength + 1;
// A track image: has-data and the eight one-byte settings, the loop end, the name, the
// record count and the records.
constexpr size_t kSettingBytes = 9;
// Bytes before a track's record count; blocksNeeded and sameButSelection find the count at this
// offset and the first record four bytes later.
constexpr size_t kTrackHeadBytes = kSettingBytes + 4 + kNameBytes;
// A conductor chain in an image: whether it exists, its record count, the records.
constexpr size_t kChainHeadBytes = 1 + 4;

// Appends raw bytes in memory order, so values are imaged in the host's representation and must be
// read back with the same types.
void put(PartImage& image, const void* data, size_t bytes) {
    const uint8_t* from = static_cast<const uint8_t*>(data);
    image.insert(image.end(), from, from + bytes);
}

template <typename Value>
void putValue(PartImage& image, Value value) {
    put(image, &value, sizeof value);
}

// Reads the image front to back; images are the history's own, so no bounds are in doubt.
struct ImageReader {
    const PartImage& image;
    size_t at = 0;
    void get(void* data, size_t bytes) {
        std::memcpy(data, image.data() + at, bytes);
        at += bytes;
    }
    template <typename Value>
    Value value() {
        Value v;
        get(&v, sizeof v);
        return v;
    }
};

// Every record slot from first up to the end record, continuations included.
void putRecords(const SequencerState& state, PartImage& image, EventRecord* first) {
    uint32_t count = 0;
    // The count's offset is kept rather than a pointer, because the inserts in the loop may
    // reallocate the image.
    const size_t countAt = image.size();
    putValue(image, count);
    // Stops at a null pointer or at the end record, which is not stored; a null first leaves the
    // count at 0.
    for (EventRecord* p = first; p && !isChainEnd(p); p = nextSlot(state, p), ++count) put(image, p->bytes, kRecordBytes);
    // The placeholder is patched only once the walk has counted the slots, since the length is
    // known only after following nextSlot.
    std::memcpy(image.data() + countAt, &count, sizeof count);
}

// Zero records still count as one block, and 2 × kRecordsPerBlock records count as 3; blocksNeeded
// uses this for the room check before a restore.
uint32_t blocksFor(uint32_t records) { return records / kRecordsPerBlock + 1; }

// Builds a chain of count records read from the image; the caller checked the room.
DetachedChain buildChain(SequencerState& state, ImageReader& reader, uint32_t count) {
    // Records are appended through the write pointer w; endChain closes the chain and detachChain
    // returns its first record and block count for the caller to hang on a header.
    EventRecord* w = beginChain(state);
    for (uint32_t i = 0; i < count; ++i) {
        EventRecord record;
        reader.get(record.bytes, kRecordBytes);
        w = appendRecord(state, w, record);
    }
    endChain(state, w);
    return detachChain(state);
}

void takeTrack(const SequencerState& state, const TrackSlot& slot, PartImage& image) {
    // A slot flagged as having data but with no first event is imaged as empty, so no count or
    // records follow.
    const uint8_t hasData = slot.hasData && slot.firstEvent ? 1 : 0;
    // Velocity, transpose and delay are stored as their byte patterns; restoreTrack casts them
    // back to int8_t.
    const uint8_t settings[kSettingBytes] = {hasData,   uint8_t(slot.velocity), slot.channel,       slot.quantize, slot.mute,
                                             uint8_t(slot.transpose), slot.compress, uint8_t(slot.delay), slot.port};
    put(image, settings, sizeof settings);
    putValue(image, slot.loopEnd);
    put(image, slot.name, kNameBytes);
    // Without data, no count is written; blocksNeeded and sameButSelection rely on the first byte
    // to know this.
    if (hasData) putRecords(state, image, slot.firstEvent);
}

void takeConductor(const SequencerState& state, PartImage& image) {
    // The three chains are written in a fixed order that restoreConductor and forEachChainCount
    // read back; a missing chain still gets its exists byte and a count of 0.
    for (const ConductorHeader* header : {&state.tempoTrack, &state.signatureTrack, &state.defaultSignature}) {
        putValue(image, uint8_t(header->firstEvent ? 1 : 0));
        putRecords(state, image, header->firstEvent);
    }
}

void takeArrangement(const SequencerState& state, PartImage& image) {
    // entry.pattern is not stored, because it is a pointer; restoreArrangement rebuilds it from
    // patternNumber.
    for (int i = 0; i < kUserEntries; ++i) {
        const ArrangementEntry& entry = state.arrangementTable[i];
        putValue(image, entry.end);
        putValue(image, entry.muteMask);
        putValue(image, entry.upbeat);
        const uint8_t bytes[3] = {entry.patternNumber, entry.stop, uint8_t(entry.transpose)};
        put(image, bytes, sizeof bytes);
        put(image, entry.name, kNameBytes);
    }
    // The names of patterns 0 through kParallelPattern inclusive follow the entries.
    for (int p = 0; p <= kParallelPattern; ++p) put(image, state.patternTable[p].name, kNameBytes);
}

void restoreTrack(SequencerState& state, int pattern, int track, const PartImage& image) {
    // clearTrack runs first; when the has-data byte is 0, the early return below leaves the events
    // as clearTrack left them, with only settings, loop end and name restored.
    clearTrack(state, pattern, track);
    TrackSlot& slot = trackSlot(state, pattern, track);
    ImageReader reader{image};
    uint8_t settings[kSettingBytes];
    reader.get(settings, sizeof settings);
    slot.velocity = int8_t(settings[1]);
    slot.channel = settings[2];
    slot.quantize = settings[3];
    slot.mute = settings[4];
    slot.transpose = int8_t(settings[5]);
    slot.compress = settings[6];
    slot.delay = int8_t(settings[7]);
    slot.port = settings[8];
    slot.loopEnd = reader.value<uint32_t>();
    reader.get(slot.name, kNameBytes);
    if (!settings[0]) return;
    const DetachedChain chain = buildChain(state, reader, reader.value<uint32_t>());
    // playEvent is reset to the first record together with firstEvent.
    slot.firstEvent = slot.playEvent = chain.first;
    slot.blockCount = chain.blockCount;
    slot.hasData = 1;
}

void restoreConductor(SequencerState& state, const PartImage& image) {
    ImageReader reader{image};
    for (ConductorHeader* header : {&state.tempoTrack, &state.signatureTrack, &state.defaultSignature}) {
        // Each chain is freed and its cycle pointer dropped before the image is read, so a chain
        // absent from the image ends up freed.
        freeChain(state, *header);
        header->cycleEvent = nullptr;
        const bool exists = reader.value<uint8_t>();
        // The count is read even for an absent chain so the reader stays in step with the next
        // chain's head.
        const uint32_t count = reader.value<uint32_t>();
        if (!exists) continue;
        const DetachedChain chain = buildChain(state, reader, count);
        header->firstEvent = header->playEvent = chain.first;
        header->blockCount = chain.blockCount;
    }
    // The active signature is chosen again only after both signature chains are rebuilt, by the
    // signatureTrackOn switch.
    state.activeSignature = state.signatureTrackOn ? state.signatureTrack : state.defaultSignature;
}

void restoreArrangement(SequencerState& state, const PartImage& image) {
    ImageReader reader{image};
    for (int i = 0; i < kUserEntries; ++i) {
        ArrangementEntry& entry = state.arrangementTable[i];
        // The reads must match the sizes takeArrangement wrote through putValue, field by field
        // and in the same order.
        entry.end = reader.value<uint32_t>();
        entry.muteMask = reader.value<uint32_t>();
        entry.upbeat = reader.value<uint16_t>();
        uint8_t bytes[3];
        reader.get(bytes, sizeof bytes);
        entry.patternNumber = bytes[0];
        entry.stop = bytes[1];
        entry.transpose = int8_t(bytes[2]);
        // The pattern pointer is rebuilt from the restored pattern number.
        entry.pattern = &state.patternTable[entry.patternNumber];
        reader.get(entry.name, kNameBytes);
    }
    for (int p = 0; p <= kParallelPattern; ++p) reader.get(state.patternTable[p].name, kNameBytes);
}

// The record counts of the conductor's three chains in an image.
template <typename Each>
void forEachChainCount(const PartImage& image, Each each) {
    size_t at = 0;
    for (int chain = 0; chain < 3; ++chain) {
        uint32_t count;
        // Each chain head is one exists byte and then a 4-byte count at offset 1; the next head
        // follows count records later, so an absent chain's zero count skips nothing.
        std::memcpy(&count, image.data() + at + 1, sizeof count);
        // each is called only for chains that exist.
        if (image[at]) each(count);
        at += kChainHeadBytes + size_t(count) * kRecordBytes;
    }
}

}  // namespace

void takeImage(const SequencerState& state, int part, PartImage& image) {
    image.clear();
    // Any part that is neither a track part nor kConductorPart is taken as the arrangement.
    if (isTrackPart(part)) takeTrack(state, state.patternTable[partPattern(part)].track[partTrack(part)], image);
    else if (part == kConductorPart) takeConductor(state, image);
    else takeArrangement(state, image);
}

bool sameButSelection(const PartImage& a, const PartImage& b) {
    // Images of different sizes cannot match, and an image shorter than a track head holds no
    // track to compare.
    if (a.size() != b.size() || a.size() < kTrackHeadBytes) return false;
    // The head and, when the has-data byte is set, the record count must be byte-equal; the
    // records after them are compared one at a time.
    if (std::memcmp(a.data(), b.data(), kTrackHeadBytes + (a[0] ? 4 : 0)) != 0) return false;
    for (size_t at = kTrackHeadBytes + 4; at + kRecordBytes <= a.size(); at += kRecordBytes) {
        EventRecord x, y;
        std::memcpy(x.bytes, a.data() + at, kRecordBytes);
        std::memcpy(y.bytes, b.data() + at, kRecordBytes);
        // Only note-off records have their selection flag cleared, and only on the copies, so the
        // images themselves stay unchanged.
        if (isNoteOff(&x)) setNoteSelected(x, false);
        if (isNoteOff(&y)) setNoteSelected(y, false);
        if (std::memcmp(x.bytes, y.bytes, kRecordBytes) != 0) return false;
    }
    return true;
}

uint32_t blocksHeld(const SequencerState& state, int part) {
    if (isTrackPart(part)) {
        const TrackSlot& slot = state.patternTable[partPattern(part)].track[partTrack(part)];
        // This uses the same has-data test as takeTrack, so a slot flagged with data but with no
        // first event holds 0 blocks.
        return slot.hasData && slot.firstEvent ? slot.blockCount : 0;
    }
    if (part == kConductorPart)
        return uint32_t(state.tempoTrack.blockCount) + state.signatureTrack.blockCount + state.defaultSignature.blockCount;
    // The arrangement counts as holding no pool blocks.
    return 0;
}

uint32_t blocksNeeded(int part, const PartImage& image) {
    if (isTrackPart(part)) {
        // An empty track image needs no blocks; otherwise its count is read from just after the
        // track head.
        if (!image[0]) return 0;
        uint32_t count;
        std::memcpy(&count, image.data() + kTrackHeadBytes, sizeof count);
        return blocksFor(count);
    }
    uint32_t blocks = 0;
    // Only existing conductor chains add blocks; the arrangement needs none.
    if (part == kConductorPart) forEachChainCount(image, [&blocks](uint32_t count) { blocks += blocksFor(count); });
    return blocks;
}

void restoreImage(SequencerState& state, int part, const PartImage& image) {
    if (isTrackPart(part)) restoreTrack(state, partPattern(part), partTrack(part), image);
    else if (part == kConductorPart) restoreConductor(state, image);
    else restoreArrangement(state, image);
    // noteChainChange runs after every restore, whatever the part.
    noteChainChange(state);
}
