/*
 * Writes song tracks as a Standard MIDI File at one file tick per song tick. exportTracks writes
 * the header, then one track chunk per source with a zero length, and patches the real lengths in
 * once the buffer has been flushed. Each chunk merges up to three chains by time: the tempo chain
 * and signature chain go only into the first chunk, and a track's chain goes into its own chunk.
 * ChunkWriting carries the time of the last event written, so that every delta is measured from it
 * and never goes negative.
 */
#include "files/midi_export.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/file_buffer.h"
#include "files/midi_bytes.h"
#include "song/chain.h"
#include "state/song_structure_types.h"

namespace {

// Equal to the song's ticks per quarter, so song ticks are written to the file without any
// scaling.
constexpr uint16_t kDivision = kTicksPerQuarter;
constexpr uint8_t kNoChannel = 16;
// Upper bound for the fixed tempo record, whose tempo is held in a single byte.
constexpr int kMaxTempoEvent = 250;
// A tempo meta event holds microseconds per quarter note: at 120, 60000000 / 120 = 500000.
constexpr uint32_t kMicrosecondsPerMinute = 60000000;

// Event time in the file: the tick from bar 1, so lead-in events come at time 0.
uint32_t fileTime(const EventRecord* p) {
    // For example, a tick of kBarOne + 96 gives 96, and any tick before kBarOne gives 0.
    return std::clamp<int64_t>(int64_t(p->tick()) - kBarOne, 0, kLastTick);
}

struct ChunkWriting {
    const SequencerState& state;
    uint32_t lastTime = 0;  // of the last event actually written
};

// The delta is never negative. With lastTime 100 and time 90, a delta of 0 is written and lastTime
// stays at 100.
void putDelta(ChunkWriting& chunk, uint32_t time) {
    putVariable(time > chunk.lastTime ? time - chunk.lastTime : 0);
    chunk.lastTime = std::max(chunk.lastTime, time);
}

// Layout is 0xFF, the type, a variable-length byte count, then the bytes themselves.
void putMeta(uint8_t type, const void* bytes, uint32_t length) {
    putByte(0xFF);
    putByte(type);
    putVariable(length);
    putBytes(bytes, length);
}

// Gives the power of two: 8 shifts to 4, 2, 1, so the result is 3. A value that is not a power of
// two rounds down, so 6 gives 2.
int denominatorExponent(uint8_t denominator) {
    int exponent = 0;
    while (denominator > 1) denominator >>= 1, ++exponent;
    return exponent;
}

void writeEvent(ChunkWriting& chunk, EventRecord* p) {
    uint32_t time = fileTime(p);
    uint8_t status = p->status();
    // Channel messages are written with their status byte each time, with no running status.
    // Statuses 0xC0 to 0xDF carry a single data byte.
    if (status >= 0x80 && status <= 0xEF) {
        putDelta(chunk, time);
        uint8_t bytes[3] = {status, p->data1(), p->data2()};
        putBytes(bytes, status >= 0xC0 && status <= 0xDF ? 2 : 3);
    } else if (status == kStatusSysex) {
        std::vector<uint8_t> body = readSysex(chunk.state, p);
        putDelta(chunk, time);
        putByte(kStatusSysex);
        putVariable(uint32_t(body.size()));
        putBytes(body.data(), uint32_t(body.size()));
    } else if (status == kStatusText) {
        std::string text = readText(chunk.state, p);
        // An empty text writes nothing at all, not even a delta, so lastTime is unchanged.
        if (text.empty()) return;
        putDelta(chunk, time);
        putMeta(0x01, text.data(), uint32_t(text.size()));
    } else if (status == kStatusTempo) {
        // A tempo byte of 0 is replaced by kDefaultTempo, which keeps the division on the next
        // line away from zero.
        uint32_t tempo = p->bytes[0] ? p->bytes[0] : kDefaultTempo;
        // For example, 120 gives 500000 microseconds, stored big-endian as the three bytes 0x07
        // 0xA1 0x20.
        uint32_t microseconds = kMicrosecondsPerMinute / tempo;
        uint8_t bytes[3] = {uint8_t(microseconds >> 16), uint8_t(microseconds >> 8), uint8_t(microseconds)};
        putDelta(chunk, time);
        putMeta(0x51, bytes, 3);
    } else if (status == kStatusSignature) {
        // The last two bytes are the standard 24 MIDI clocks per metronome click and 8
        // thirty-second notes per quarter.
        uint8_t bytes[4] = {p->bytes[0], uint8_t(denominatorExponent(p->bytes[1])), 24, 8};
        putDelta(chunk, time);
        putMeta(0x58, bytes, 4);
    }
}

// Channel prefix (for a fixed channel) and name, at the time of the last event written.
void writeTrackIntro(ChunkWriting& chunk, const TrackSlot& slot) {
    // Both meta events take the current lastTime, so each is written with a delta of 0.
    if (slot.channel != kNoChannel) {
        putDelta(chunk, chunk.lastTime);
        putMeta(0x20, &slot.channel, 1);
    }
    putDelta(chunk, chunk.lastTime);
    // All kNameLength bytes are written, trailing blanks included.
    putMeta(0x03, slot.name, kNameLength);
}

// Of several tempo events up to bar 1 only the last one counts.
bool supersededTempo(const SequencerState& state, EventRecord* p) {
    // Only the tempo chain is checked. A record is dropped when the slot after it also lies at or
    // before kBarOne, since both would come out at file time 0.
    EventRecord* next = nextSlot(state, p);
    return !isChainEnd(next) && next->tick() < kBarOne + 1;
}

struct Sources {
    EventRecord* tempo;      // null when the chunk carries no conductor events
    EventRecord* signature;
    EventRecord* track;      // null for the conductor chunk
};

// Writes the chosen sources merged by time; on equal times tempo, then signature, then track.
void writeChunkEvents(ChunkWriting& chunk, Sources sources, const TrackSlot* slot) {
    const SequencerState& state = chunk.state;
    bool introWritten = false;
    // A null source or one that has reached its chain end is exhausted.
    auto live = [](EventRecord* p) { return p && !isChainEnd(p); };
    for (;;) {
        EventRecord** chosen = nullptr;
        for (EventRecord** source : {&sources.tempo, &sources.signature, &sources.track})
            if (live(*source) && (!chosen || fileTime(*source) < fileTime(*chosen))) chosen = source;
        if (!chosen) return;
        if (chosen == &sources.track) {
            // The intro goes just before the track's first event, at the time of whatever was
            // written last.
            if (!introWritten) writeTrackIntro(chunk, *slot);
            introWritten = true;
            writeEvent(chunk, sources.track);
            // Track chains advance with nextEvent, while the conductor chains advance with
            // nextSlot.
            sources.track = nextEvent(state, sources.track);
            continue;
        }
        if (chosen != &sources.tempo || !supersededTempo(state, sources.tempo)) writeEvent(chunk, *chosen);
        *chosen = nextSlot(state, *chosen);
    }
}

bool exported(const TrackSlot& slot) {
    // hasData must be exactly 1, and the chain must hold at least one record.
    return slot.hasData == 1 && slot.firstEvent && !isChainEnd(slot.firstEvent);
}

FileResult saveFailed() {
    return fileRefused(std::string(kSaveFailedMessage) + fileErrorText(), MessageIcon::error);
}

// Format 0 for no track or one, otherwise format 1 with the conductor chunk first.
FileResult exportTracks(const SequencerState& state, const TimebaseSettings& timebase,
                        const std::vector<const TrackSlot*>& tracks, const char* path) {
    if (!createFile(path)) return saveFailed();

    FileBuffer& buffer = fileBuffer();
    // Resetting the byte count makes the recorded length positions offsets from the start of the
    // file.
    buffer.totalBytes = 0;
    bool formatZero = tracks.size() <= 1;
    // For example, 3 tracks give 4 chunks in format 1, and 0 tracks give one format-0 chunk
    // holding only conductor events.
    uint16_t chunkCount = uint16_t(formatZero ? 1 : tracks.size() + 1);
    putBytes("MThd", 4);
    putBig32(6);
    putBig16(formatZero ? 0 : 1);
    putBig16(chunkCount);
    putBig16(kDivision);

    // Without the tempo track the song tempo goes out as a one-event tempo chain.
    EventRecord fixedTempo[2] = {};
    // For example, 12000 hundredths gives 120. The value is clamped to 1 to kMaxTempoEvent.
    fixedTempo[0].bytes[0] = uint8_t(std::clamp(timebase.tempoHundredths / 100, 1, kMaxTempoEvent));
    fixedTempo[0].setStatus(kStatusTempo);
    fixedTempo[1].setStatus(kStatusEndOfTrack);
    // The tempo chain is used only when it is switched on and holds a first record.
    EventRecord* tempo = state.tempoTrackOn && state.tempoTrack.firstEvent ? state.tempoTrack.firstEvent : fixedTempo;

    std::vector<uint32_t> lengthPositions;
    std::vector<uint32_t> lengths;
    for (uint16_t k = 0; k < chunkCount; ++k) {
        // In format 0 the single chunk carries the conductor events and the only track, if any. In
        // format 1, chunk 0 is conductor-only and chunk k holds track k-1.
        const TrackSlot* slot = formatZero ? (tracks.empty() ? nullptr : tracks[0]) : k == 0 ? nullptr : tracks[k - 1];
        putBytes("MTrk", 4);
        // The position of the zero length field is kept so that it can be overwritten after the
        // flush.
        lengthPositions.push_back(buffer.totalBytes);
        putBig32(0);
        buffer.chunkBytes = 0;
        ChunkWriting chunk{state};
        Sources sources{k == 0 ? tempo : nullptr, k == 0 ? state.activeSignature.firstEvent : nullptr,
                        slot ? slot->firstEvent : nullptr};
        writeChunkEvents(chunk, sources, slot);
        // The end-of-track event follows with a delta of 0.
        const uint8_t endOfTrack[4] = {0x00, 0xFF, 0x2F, 0x00};
        putBytes(endOfTrack, 4);
        lengths.push_back(buffer.chunkBytes);
    }

    // Lengths are patched only once everything has flushed. The first failure stops the patching.
    bool ok = flushFile();
    for (size_t i = 0; ok && i < lengths.size(); ++i) {
        uint8_t bytes[4];
        encodeBig32(lengths[i], bytes);
        ok = writeAt(lengthPositions[i], bytes, 4);
    }
    if (!ok) {
        // The failure message is built before discardFile is called.
        FileResult failed = saveFailed();
        discardFile();
        return failed;
    }
    return closeFile() ? fileDone() : saveFailed();
}

std::vector<const TrackSlot*> songTracks(const SequencerState& state) {
    std::vector<const TrackSlot*> tracks;
    // Patterns 0 through kParallelPattern inclusive, each in track order.
    for (int p = 0; p <= kParallelPattern; ++p)
        for (const TrackSlot& slot : state.patternTable[p].track)
            if (exported(slot)) tracks.push_back(&slot);
    return tracks;
}

}  // namespace

FileResult exportMidiFile(const SequencerState& state, const TimebaseSettings& timebase, int pattern,
                          const char* path) {
    std::vector<const TrackSlot*> tracks;
    // A pattern outside the table leaves the list empty, which leads to the refusal below.
    if (pattern >= 0 && pattern < kPatternCount)
        for (const TrackSlot& slot : state.patternTable[pattern].track)
            if (exported(slot)) tracks.push_back(&slot);
    if (tracks.empty()) return fileRefused(kNoDataInPatternMessage);
    return exportTracks(state, timebase, tracks, path);
}

FileResult exportMidiSong(const SequencerState& state, const TimebaseSettings& timebase, const char* path) {
    return exportTracks(state, timebase, songTracks(state), path);
}

// Uses the same selection as exportMidiSong.
int exportedTrackCount(const SequencerState& state) { return int(songTracks(state).size()); }
