/*
 * Reads a Standard MIDI File of format 0 or 1 into the sequencer. importMidiFile finds the header,
 * possibly inside an RMID wrapper, and checks it. For each track chunk it then picks the next
 * empty slot and calls readEvents, which dispatches each event to the meta, sysex or channel
 * reader. Those readers append records through the chunk's ChunkWriter, and tempo and signature
 * events go to the conductor import. A chunk that completes with records is stored with
 * storeTrack. Import carries the state, the conductor import, the message list and the flags
 * across all chunks. Any interruption closes the file and returns the messages gathered so far
 * with a result of 0.
 */
#include "files/midi_import.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "files/file_buffer.h"
#include "files/midi_bytes.h"
#include "files/midi_import_conductor.h"
#include "files/midi_import_writer.h"
#include "song/chain.h"
#include "song/song_structure.h"

namespace {

// Number of leading bytes searched for the header id.
constexpr uint32_t kHeaderSearchBytes = 201;
// Chunk bytes per pool block, used to estimate before reading whether a chunk can fit.
constexpr uint32_t kChunkBytesPerBlock = 96;
constexpr uint8_t kNoChannel = 16;
constexpr char kDefaultTrackName[] = " Midifile ";
constexpr char kHeaderId[] = "MThd";
constexpr char kTrackId[] = "MTrk";

struct FileHeader {
    uint16_t format;
    uint16_t tracks;
    uint16_t division;
};

enum class ChunkOutcome { complete, unknownMessage, memoryShort, truncated };

// One track chunk being read.
struct ChunkReading {
    // Replaced by a reader limited to the chunk's length before any event is read.
    MidiReader reader{0};
    bool conductorRights = false;  // tempo and signature events count
    bool skipTexts = false;        // the conductor chunk of a format-1 file
    // 64-bit, so many large deltas can be summed without overflow.
    uint64_t deltaTotal = 0;
    char name[kNameLength];
    bool nameTaken = false;
    uint8_t channel = kNoChannel;
    // One bit per channel seen in the chunk's channel messages, in range or not.
    uint16_t channelsUsed = 0;
    // Running status and its data length carry over between events, and 0 means no status has been
    // seen yet.
    uint8_t runningStatus = 0;
    int dataLength = 3;
    bool end = false;
    ChunkWriter writer;

    ChunkReading() { std::memcpy(name, kDefaultTrackName, kNameLength); }
};

struct Import {
    SequencerState& state;
    FileHeader header;
    ConductorImport conductor;
    std::vector<MidiFileMessage>& messages;
    bool eventsPastEnd = false;
    bool trackTooLong = false;
};

bool sameId(const uint8_t id[4], const char* expected) { return std::memcmp(id, expected, 4) == 0; }

// RIFF lengths are little-endian, unlike the big-endian fields of the MIDI file.
uint32_t littleEndian32(const uint8_t b[4]) {
    return b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// An RMID file wraps the Standard MIDI File in the "data" chunk of a RIFF file; the
// reader is left at the start of that chunk's contents.
bool enterRiffData() {
    uint8_t form[8];
    if (fileBytesLeft() < 8 || !getBytes(form, 8) || !sameId(form + 4, "RMID")) return false;
    for (;;) {
        uint8_t chunk[8];
        if (fileBytesLeft() < 8 || !getBytes(chunk, 8)) return false;
        if (sameId(chunk, "data")) return true;
        uint32_t length = littleEndian32(chunk + 4);
        // RIFF chunks are padded to an even length, so a length of 5 skips 6 bytes.
        uint64_t padded = uint64_t(length) + (length & 1);
        MidiReader rest = midiReader(padded);
        if (!skipBytes(rest, padded)) return false;
    }
}

// Matches the bytes one by one against "MThd"; a mismatch restarts the match. A byte 0xFF,
// or no match within the first 201 bytes, means there is no header.
bool findHeader() {
    uint8_t lead[4];
    if (fileBytesLeft() < 4 || !getBytes(lead, 4)) return false;
    // The four bytes already read count as the first bytes searched, unless the RIFF wrapper used
    // them up.
    uint32_t pending = 4;
    if (sameId(lead, "RIFF")) {
        if (!enterRiffData()) return false;
        pending = 0;
    }
    // Limited to the rest of the 201 bytes.
    MidiReader reader = midiReader(kHeaderSearchBytes - pending);
    int matched = 0;
    for (uint32_t n = 0; n < kHeaderSearchBytes; ++n) {
        uint8_t byte;
        if (n < pending) {
            byte = lead[n];
        } else if (!readByte(reader, byte)) {
            return false;
        }
        if (byte == 0xFF) return false;
        if (byte == uint8_t(kHeaderId[matched])) {
            if (++matched == 4) return true;
        } else {
            // A mismatching 'M' starts a new match at 1, so "MMThd" is still found.
            matched = byte == uint8_t(kHeaderId[0]) ? 1 : 0;
        }
    }
    return false;
}

bool readHeader(FileHeader& header) {
    // Four bytes of length plus three 16-bit fields. A header length below 6 still has all 6 of
    // these bytes read.
    MidiReader reader = midiReader(10);
    uint32_t length;
    if (!readBig32(reader, length) || !readBig16(reader, header.format) || !readBig16(reader, header.tracks) ||
        !readBig16(reader, header.division))
        return false;
    if (length > 6) {
        MidiReader rest = midiReader(length - 6);
        if (!skipBytes(rest, length - 6)) return false;
    }
    return true;
}

// Time-code timing (bit 15) and a division of 0 cannot be converted to ticks.
bool formatReadable(const FileHeader& header) {
    // Format 2 is refused along with the timing cases.
    return (header.format == 0 || header.format == 1) && !(header.division & 0x8000) && header.division != 0;
}

// Ten characters, characters 0 and missing positions as blanks; ten blanks name nothing.
void takeName(ChunkReading& chunk, const uint8_t* text, uint32_t length) {
    for (int i = 0; i < kNameLength; ++i)
        chunk.name[i] = uint32_t(i) < length && text[i] != 0 ? char(text[i]) : ' ';
    if (std::all_of(chunk.name, chunk.name + kNameLength, [](char c) { return c == ' '; }))
        std::memcpy(chunk.name, kDefaultTrackName, kNameLength);
    chunk.nameTaken = true;
}

bool readNameEvent(ChunkReading& chunk, uint32_t length) {
    // Only the chunk's first name counts, and later name events are skipped.
    if (chunk.nameTaken) return skipBytes(chunk.reader, length);
    uint8_t text[kNameLength];
    // Reads at most kNameLength bytes and skips the rest.
    uint32_t take = std::min<uint32_t>(length, kNameLength);
    for (uint32_t i = 0; i < take; ++i)
        if (!readByte(chunk.reader, text[i])) return false;
    takeName(chunk, text, take);
    return skipBytes(chunk.reader, length - take);
}

// Text events of at most 200 characters, every character of 0x80 or above stored as "?";
// the first one at time 0 names a track that has no name yet.
bool readTextEvent(Import& im, ChunkReading& chunk, uint32_t tick, bool inRange, uint32_t length) {
    // Text beyond kMaxTextLength is skipped, not stored.
    std::string text(std::min<uint32_t>(length, kMaxTextLength), '\0');
    for (char& c : text) {
        uint8_t byte;
        if (!readByte(chunk.reader, byte)) return false;
        c = char(byte);
    }
    if (!inRange) im.eventsPastEnd = true;
    // Text out of range is still consumed from the chunk but stored nowhere.
    if (!skipBytes(chunk.reader, length - text.size()) || !inRange) return true;
    // The name comes from the raw bytes up to the first NUL, before the replacement below. A small
    // delta can still map to kBarOne: with division 384, a delta of 1 gives 1 * 192 / 384 = 0
    // ticks.
    if (!chunk.nameTaken && tick == kBarOne) {
        size_t end = std::min(text.find('\0'), size_t(kNameLength));
        takeName(chunk, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(std::min(end, text.size())));
    }
    for (char& c : text)
        if (uint8_t(c) >= 0x80) c = '?';
    putChunkRecords(im.state, chunk.writer, textRecords(tick, text));
    return true;
}

// The message is read within the event's length up to its first byte of 0x80 or above.
bool readSysexEvent(Import& im, ChunkReading& chunk, uint32_t tick, bool inRange) {
    uint32_t length;
    // The sysex length follows the 0xF0 status as a variable-length number.
    if (!readVariable(chunk.reader, length)) return false;
    std::vector<uint8_t> body;
    uint32_t read = 0;
    while (read < length) {
        uint8_t byte;
        if (!readByte(chunk.reader, byte)) return false;
        ++read;
        body.push_back(byte);
        // The stopping byte is kept in the body, and the remaining bytes are skipped.
        if (byte >= 0x80) break;
    }
    if (!skipBytes(chunk.reader, length - read)) return false;
    if (inRange) putChunkRecords(im.state, chunk.writer, sysexRecords(tick, body));
    else im.eventsPastEnd = true;
    return true;
}

bool readMetaEvent(Import& im, ChunkReading& chunk, uint32_t tick, bool inRange) {
    uint8_t type;
    uint32_t length;
    if (!readByte(chunk.reader, type) || !readVariable(chunk.reader, length)) return false;
    bool ok = true;
    switch (type) {
        case 0x01: case 0x02: case 0x05: case 0x06: case 0x07:
            // In a format-1 conductor chunk these text types are skipped.
            ok = chunk.skipTexts ? skipBytes(chunk.reader, length) : readTextEvent(im, chunk, tick, inRange, length);
            break;
        case 0x03: case 0x04:
            ok = readNameEvent(chunk, length);
            break;
        case 0x20: {
            uint8_t channel = kNoChannel;
            // A zero-length prefix leaves kNoChannel, and a channel of 16 or above is ignored.
            if (length > 0) ok = readByte(chunk.reader, channel) && skipBytes(chunk.reader, length - 1);
            if (ok && channel < kNoChannel) chunk.channel = channel;
            break;
        }
        case 0x2F:
            chunk.end = true;
            ok = skipBytes(chunk.reader, length);
            break;
        case 0x51: case 0x58: {
            uint32_t usual = type == 0x51 ? 3 : 4;
            // Tempo events need 3 bytes and signatures 4. Shorter ones, and any without conductor
            // rights or loadConductor, are skipped whole.
            const bool wanted = chunk.conductorRights && im.conductor.loadConductor && length >= usual;
            if (wanted && !inRange) im.eventsPastEnd = true;
            bool take = wanted && inRange;
            uint8_t bytes[4] = {};
            for (uint32_t i = 0; take && i < usual; ++i)
                if (!readByte(chunk.reader, bytes[i])) return false;
            ok = skipBytes(chunk.reader, take ? length - usual : length);
            if (ok && take && type == 0x51)
                importTempo(im.state, im.conductor, chunk.writer, uint32_t(bytes[0]) << 16 | bytes[1] << 8 | bytes[2], tick);
            // Only the numerator and denominator exponent are passed on, and the clock fields are
            // skipped with the rest.
            if (ok && take && type == 0x58) importSignature(im.state, im.conductor, chunk.writer, bytes[0], bytes[1], tick);
            break;
        }
        default:
            ok = skipBytes(chunk.reader, length);
            break;
    }
    // Any length whose low 16 bits are all set also ends the chunk.
    if ((length & 0xFFFF) == 0xFFFF) chunk.end = true;
    return ok;
}

bool readChannelEvent(Import& im, ChunkReading& chunk, uint8_t status, uint8_t data1, uint32_t tick, bool inRange) {
    uint8_t data2 = 0;
    // The second data byte is read only for 3-byte messages.
    if (chunk.dataLength == 3 && !readByte(chunk.reader, data2)) return false;
    chunk.channelsUsed |= uint16_t(1u << (status & 0x0F));
    // Out of range, the bytes are consumed, the flag is set and true is returned, but no record is
    // stored.
    if (!inRange) return im.eventsPastEnd = true;
    EventRecord record{};
    record.setData1(data1);
    record.setData2(data2);
    record.setTick(tick);
    record.setStatus(status);
    putChunkRecords(im.state, chunk.writer, std::span(&record, 1));
    return true;
}

// Reads events until the end-of-track event or the end of the chunk's bytes, whichever
// comes first; what follows the end-of-track event inside the chunk is skipped.
ChunkOutcome readEvents(Import& im, ChunkReading& chunk) {
    // Also stops once the writer reports it is full.
    while (!chunk.end && chunk.reader.left > 0 && !chunk.writer.full) {
        uint32_t delta;
        uint8_t byte;
        if (!readVariable(chunk.reader, delta) || !readByte(chunk.reader, byte)) break;
        chunk.deltaTotal += delta;
        // For example, with division 480 a delta total of 960 gives 960 * 192 / 480 = 384 ticks
        // after kBarOne.
        uint64_t position = kBarOne + chunk.deltaTotal * kTicksPerQuarter / im.header.division;
        bool inRange = position <= kLastTick;
        // Out-of-range events get the last tick and are left out by the readers.
        uint32_t tick = inRange ? uint32_t(position) : kLastTick;
        bool ok;
        if (byte == 0xFF) {
            ok = readMetaEvent(im, chunk, tick, inRange);
        } else if (byte == kStatusSysex) {
            ok = readSysexEvent(im, chunk, tick, inRange);
        } else if (byte >= 0x80 && byte <= 0xEF) {
            chunk.runningStatus = byte;
            chunk.dataLength = byte >= 0xC0 && byte <= 0xDF ? 2 : 3;
            uint8_t data1;
            ok = readByte(chunk.reader, data1) && readChannelEvent(im, chunk, byte, data1, tick, inRange);
        } else if (byte < 0x80) {
            // A data byte with no running status cannot be read.
            if (chunk.runningStatus == 0) return ChunkOutcome::unknownMessage;
            ok = readChannelEvent(im, chunk, chunk.runningStatus, byte, tick, inRange);
        } else {
            // Any status from 0xF1 to 0xFE, and 0xF7, stops the import.
            return ChunkOutcome::unknownMessage;
        }
        // A failed read stops the loop, and the skip below then reports the chunk as truncated.
        if (!ok) break;
    }
    if (chunk.writer.full) return ChunkOutcome::memoryShort;
    if (!skipBytes(chunk.reader, chunk.reader.left)) return ChunkOutcome::truncated;
    return ChunkOutcome::complete;
}

void storeTrack(TrackSlot& slot, const ChunkReading& chunk, DetachedChain chain) {
    slot.firstEvent = slot.playEvent = chain.first;
    slot.blockCount = chain.blockCount;
    slot.hasData = 1;
    slot.velocity = slot.delay = slot.transpose = 0;
    slot.quantize = slot.mute = slot.compress = 0;
    slot.loopEnd = kNoLoop;
    slot.channel = chunk.channel;
    // Without a channel prefix, a track that used exactly one channel gets that channel: a mask of
    // 0x0200 gives 9. Two channels leave kNoChannel.
    if (chunk.channel == kNoChannel && std::has_single_bit(chunk.channelsUsed))
        slot.channel = uint8_t(std::countr_zero(chunk.channelsUsed));
    std::memcpy(slot.name, chunk.name, kNameLength);
    // The name field holds kNameLength characters plus a terminating zero.
    slot.name[kNameLength] = 0;
}

// The next slot without data from (pattern, track) on, up to the last track of the
// parallel pattern.
bool findFreeSlot(SequencerState& state, int& pattern, int& track) {
    // Walks tracks first, then patterns, skipping slots that already hold data.
    while (pattern <= kParallelPattern && trackSlot(state, pattern, track).hasData) {
        if (++track == kTracksPerPattern) {
            track = 0;
            ++pattern;
        }
    }
    return pattern <= kParallelPattern;
}

// Reads chunk headers up to the next track chunk; chunks of other kinds are skipped without
// taking a track index. False when the file ends first.
bool findTrackChunk(uint32_t& length) {
    for (;;) {
        uint8_t id[4];
        MidiReader reader = midiReader(8);
        // The id is read outside the reader, so its four bytes are taken off the count by hand
        // before the length is read.
        if (reader.left < 8 || !getBytes(id, 4)) return false;
        reader.left -= 4;
        if (!readBig32(reader, length)) return false;
        if (sameId(id, kTrackId)) return true;
        MidiReader rest = midiReader(length);
        if (!skipBytes(rest, length)) return false;
    }
}

// Tracks stored before the interruption remain in the song.
MidiImportResult interrupted(Import& im, const char* text, MessageIcon icon) {
    closeFile();
    im.messages.push_back({text, icon});
    return {0, std::move(im.messages), im.eventsPastEnd, im.trackTooLong};
}

}  // namespace

MidiImportResult importMidiFile(SequencerState& state, TimebaseSettings& timebase, const char* path, bool keepOld,
                                bool loadConductor) {
    std::vector<MidiFileMessage> messages;
    // The conductor import shares the messages vector, so its notices come out in order with
    // these.
    Import im{state, {}, startConductorImport(state, timebase, messages, keepOld, loadConductor), messages};
    if (!openFile(path)) return {0, {}};
    if (!findHeader() || !readHeader(im.header))
        return interrupted(im, kLacksHeaderMessage, MessageIcon::error);
    if (!formatReadable(im.header)) return interrupted(im, kNotFormat01Message, MessageIcon::error);

    // Format 0: the only chunk is read as an ordinary track that keeps the conductor rights.
    bool formatZero = im.header.format == 0;
    // In format 0, k runs from 1, so a header count of 1 gives exactly one chunk. In format 1 with
    // 5 chunks, k runs 0 to 4 and chunk 0 is the conductor.
    int chunkCount = im.header.tracks + (formatZero ? 1 : 0);
    int pattern = std::max<int>(state.currentPattern, 0);
    int track = 0;
    int lastPattern = -1;
    bool memoryShort = false;
    for (int k = formatZero ? 1 : 0; k < chunkCount && k < kMaxImportChunks; ++k) {
        if (!findFreeSlot(state, pattern, track)) return interrupted(im, kOutOfTracksMessage, MessageIcon::error);

        uint32_t length;
        if (!findTrackChunk(length)) return interrupted(im, kDamagedMidiFileMessage, MessageIcon::exclamation);
        bool truncated = false;
        ChunkReading chunk;
        chunk.reader = midiReader(length, &truncated);
        // Tempo and signature rights belong to the format-0 chunk or to chunk 0 of format 1. Texts
        // are skipped only in the latter.
        chunk.conductorRights = formatZero || k == 0;
        chunk.skipTexts = !formatZero && k == 0;
        // For example, a 9600-byte chunk needs 100 blocks. If fewer are free, it is skipped unread
        // and reported as too big.
        if (length / kChunkBytesPerBlock > state.freeBlocks) {
            memoryShort = true;
            if (!skipBytes(chunk.reader, length) || truncated)
                return interrupted(im, kDamagedMidiFileMessage, MessageIcon::exclamation);
            continue;
        }
        // Each chunk's first tempo and first signature are treated as the file's first.
        startChunkConductor(im.conductor);
        ChunkOutcome outcome = readEvents(im, chunk);
        if (outcome == ChunkOutcome::unknownMessage) {
            abandonChunk(state, chunk.writer);
            return interrupted(im, kUnknownMessageMessage, MessageIcon::error);
        }
        if (outcome == ChunkOutcome::truncated) truncated = true;
        if (outcome == ChunkOutcome::memoryShort) {
            memoryShort = true;
            im.trackTooLong = im.trackTooLong || chunk.writer.tooLong;
            abandonChunk(state, chunk.writer);
            if (!skipBytes(chunk.reader, chunk.reader.left)) truncated = true;
        } else if (chunk.writer.position) {
            DetachedChain chain;
            if (finishChunk(state, chunk.writer, chain)) {
                storeTrack(trackSlot(state, pattern, track), chunk, chain);
                lastPattern = pattern;
            } else {
                // finishChunk failing counts as a memory shortage, and the chunk is not stored.
                memoryShort = true;
            }
        }
        if (truncated) return interrupted(im, kDamagedMidiFileMessage, MessageIcon::exclamation);
    }
    closeFile();

    if (memoryShort || im.conductor.memoryShort) messages.push_back({kMidiFileTooBigMessage, MessageIcon::exclamation});
    // Reported when the last stored track landed outside the current pattern.
    if (lastPattern >= 0 && lastPattern != state.currentPattern)
        messages.push_back({kFollowingPatternsMessage, MessageIcon::exclamation});
    if (chunkCount > kMaxImportChunks) messages.push_back({kMaximumTracksMessage, MessageIcon::exclamation});
    // Result 1 means every chunk read was finished, even if some were skipped.
    return {1, std::move(messages), im.eventsPastEnd, im.trackTooLong};
}
