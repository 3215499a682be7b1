/*
 * Saves and loads a whole song as one file. The file holds a fixed header, the arrangement table,
 * the user patterns' sections, the tempo chain, the parallel pattern, the signature chain, entry
 * names and program values. After these come optional marked sections for the remaining tracks,
 * mixer snapshots and grid settings. writeSong produces the same byte stream for saveSongFile and
 * songFilePrint, and loadSongFile reads it back in exactly that order through Reader. Tracks and
 * chains are read straight into the cleared song, while header, arrangement and program values
 * stay staged until the whole file was read without a fault.
 */
#include "files/song_file.h"

#include <cstring>

#include "files/clear_song.h"
#include "files/file_buffer.h"
#include "files/little_endian.h"
#include "files/track_record.h"
#include "song/song_structure.h"

namespace {

// The header's fields sit at the offsets of the enum below; the bytes between them and after
// kSnapAt are written as 0.
constexpr int kHeaderBytes = 97;
constexpr int kEntryBytes = 15;
constexpr int kArrangementBytes = kUserEntries * kEntryBytes;
constexpr int kEntryNameBytes = 12;  // name and two reserved bytes
constexpr int kFirstHighTrack = 16;  // tracks 17 to 24 travel in section 2
constexpr uint32_t kSection1 = 0x300CDE97;
constexpr uint32_t kSection2 = 0x300CDE98;
constexpr uint32_t kSection3 = 0x400CD264;
constexpr uint32_t kSection4 = 0x500CD266;
constexpr int kSection1Reserved = 996;
constexpr int kSection2Reserved = 50;
constexpr int kSection3Reserved = 50 + 450;
constexpr int kSection4Reserved = 200;
constexpr int kGridWords = 5;
constexpr uint8_t kMaxClickChannel = 15;
constexpr uint8_t kMaxClickPort = 1;

// Header offsets.
enum : int {
    kBlockTotalAt = 4,
    kCurrentPatternAt = 19,
    kSongEntryAt = 21,
    kNumeratorAt = 22,
    kDenominatorAt = 24,
    kGrooveStepAt = 26,
    kEarlyTempoAt = 28,
    kSongModeAt = 30,
    kThruOffChannelAt = 35,
    kClickChannelAt = 36,
    kClickVelocityAt = 37,
    kClickNoteAt = 38,
    kNoTransposeAAt = 39,
    kFilterNotesAt = 55,
    kFilterController1At = 56,
    kFilterPitchWheelAt = 57,
    kFilterPolyPressureAt = 58,
    kFilterChannelPressureAt = 59,
    kFilterProgramAt = 60,
    kRemapOnAt = 61,
    kRemapFromAt = 62,
    kRemapToAt = 63,
    kFilterController2At = 64,
    kLeftLocatorAt = 65,
    kRightLocatorAt = 69,
    kCycleOnAt = 73,
    kFilterSysexAt = 74,
    kTempoTrackOnAt = 75,
    kClickPortAt = 76,
    kNoTransposeBAt = 77,
    kSnapAt = 93,
};

// Arrangement entry offsets.
enum : int { kEndAt = 0, kPatternNumberAt = 4, kStopAt = 5, kTransposeAt = 6, kUpbeatAt = 9, kMuteMaskAt = 11 };

// Only these steps are accepted; any other step in the header makes the file damaged.
bool isGrooveStep(int step) {
    for (int valid : {16, 24, 32, 48, 64, 96, 128, 192})
        if (step == valid) return true;
    return false;
}

void put16Value(uint32_t value) {
    uint8_t b[2];
    put16(b, value);
    putBytes(b, sizeof b);
}

// Writes count zeros in pieces of at most 1024 bytes; for example, 1500 goes out as 1024 then 476.
void putZeros(uint32_t count) {
    static const uint8_t zeros[1024] = {};
    while (count > 0) {
        uint32_t n = count < sizeof zeros ? count : uint32_t(sizeof zeros);
        putBytes(zeros, n);
        count -= n;
    }
}

// Must keep the offsets that headerValid and applyHeader read, field for field.
void buildHeader(const SequencerState& state, const TimebaseSettings& timebase, const SongProgramValues& values,
                 uint32_t blockTotal, uint8_t* h) {
    std::memset(h, 0, kHeaderBytes);
    put32(h, kSongFileSignature);
    put16(h + kBlockTotalAt, blockTotal);
    // The stored current pattern is that of the current arrangement entry, not
    // state.currentPattern, which applyHeader then sets from it.
    put16(h + kCurrentPatternAt, state.arrangementTable[state.songEntry.load()].patternNumber);
    h[kSongEntryAt] = state.songEntry.load();
    const EventRecord& signature = *state.defaultSignature.firstEvent;
    // The default signature's first event holds the numerator in data1 and the denominator in
    // data2; each is stored as a word.
    put16(h + kNumeratorAt, signature.data1());
    put16(h + kDenominatorAt, signature.data2());
    put16(h + kGrooveStepAt, uint32_t(timebase.grooveStep));
    // loadSongFile takes the tempo from the later word written after the entry names, not from
    // this one.
    put16(h + kEarlyTempoAt, uint32_t(timebase.tempoHundredths));
    h[kSongModeAt] = state.songMode;
    h[kThruOffChannelAt] = state.thruOffChannel;
    h[kClickChannelAt] = state.clickChannel;
    h[kClickVelocityAt] = state.clickVelocity;
    h[kClickNoteAt] = state.clickNote;
    std::memcpy(h + kNoTransposeAAt, state.noSongTranspose[0], kChannelCount);
    h[kFilterNotesAt] = state.filterNotes;
    h[kFilterController1At] = state.filterController1;
    h[kFilterPitchWheelAt] = state.filterPitchWheel;
    h[kFilterPolyPressureAt] = state.filterPolyPressure;
    h[kFilterChannelPressureAt] = state.filterChannelPressure;
    h[kFilterProgramAt] = state.filterProgram;
    h[kRemapOnAt] = state.remapOn;
    h[kRemapFromAt] = state.remapFrom;
    h[kRemapToAt] = state.remapTo;
    h[kFilterController2At] = state.filterController2;
    put32(h + kLeftLocatorAt, state.leftLocator.load());
    put32(h + kRightLocatorAt, state.rightLocator.load());
    h[kCycleOnAt] = state.cycleOn.load();
    h[kFilterSysexAt] = state.filterSysex;
    h[kTempoTrackOnAt] = state.tempoTrackOn;
    h[kClickPortAt] = state.clickPort;
    std::memcpy(h + kNoTransposeBAt, state.noSongTranspose[1], kChannelCount);
    h[kSnapAt] = values.gridSnap;
}

// Entry names are not part of this table; they are written later, in their own 12-byte slots.
void buildArrangement(const SequencerState& state, uint8_t* a) {
    std::memset(a, 0, kArrangementBytes);
    for (int i = 0; i < kUserEntries; ++i, a += kEntryBytes) {
        const ArrangementEntry& e = state.arrangementTable[i];
        put32(a + kEndAt, e.end);
        a[kPatternNumberAt] = e.patternNumber;
        a[kStopAt] = e.stop;
        // A negative transpose is stored as its byte; for example, -3 becomes 253, and
        // applyArrangement turns it back with int8_t.
        a[kTransposeAt] = uint8_t(e.transpose);
        put16(a + kUpbeatAt, e.upbeat);
        put32(a + kMuteMaskAt, e.muteMask);
    }
}

// Covers tracks firstTrack up to but not including endTrack. Each is a presence byte, followed by
// its track record only when the byte is 1.
void writeTracks(const SequencerState& state, int pattern, int firstTrack, int endTrack) {
    for (int t = firstTrack; t < endTrack; ++t) {
        const TrackSlot& slot = state.patternTable[pattern].track[t];
        uint8_t hasData = slot.hasData ? 1 : 0;
        putBytes(&hasData, 1);
        if (hasData) writeTrackRecord(state, slot);
    }
}

void writePatternSection(const SequencerState& state, int pattern) {
    putBytes(state.patternTable[pattern].name, kNameLength);
    // Tracks from kFirstHighTrack on are written in section 2 instead.
    writeTracks(state, pattern, 0, kFirstHighTrack);
}

void writeSong(const SequencerState& state, const TimebaseSettings& timebase, const SongProgramValues& values,
               uint32_t blockTotal) {
    uint8_t header[kHeaderBytes];
    buildHeader(state, timebase, values, blockTotal, header);
    putBytes(header, sizeof header);
    uint8_t arrangement[kArrangementBytes];
    buildArrangement(state, arrangement);
    putBytes(arrangement, sizeof arrangement);

    // This order is the order of the Reader calls in loadSongFile; changing one means changing the
    // other.
    for (int p = 0; p < kUserPatterns; ++p) writePatternSection(state, p);
    writeChainRecord(state, state.tempoTrack);
    put16Value(uint16_t(values.increaseButton));
    put16Value(uint16_t(values.decreaseButton));
    writePatternSection(state, kParallelPattern);
    uint8_t positions[kStoredPositionCount * 4];
    // Each stored position is a 32-bit value, read back as signed on loading.
    for (int i = 0; i < kStoredPositionCount; ++i) put32(positions + 4 * i, uint32_t(values.storedPositions[i]));
    putBytes(positions, sizeof positions);
    putZeros(64);
    writeChainRecord(state, state.signatureTrack);
    put16Value(uint16_t(state.signatureTrackOn));
    for (int i = 0; i < kUserEntries; ++i) {
        // Each entry name fills a 12-byte slot: the name, then zeros.
        putBytes(state.arrangementTable[i].name, kNameLength);
        putZeros(kEntryNameBytes - kNameLength);
    }
    put16Value(uint32_t(timebase.tempoHundredths));
    putZeros(1);
    putBytes(values.notePad, kNotePadBytes);
    put16Value(uint16_t(values.quantizeStrength));
    put16Value(uint16_t(values.swingFactor));
    putZeros(100);

    // Each marker goes out as two words, low half first, which Reader::marker reads back as one
    // 32-bit value.
    put16Value(kSection1 & 0xFFFF), put16Value(kSection1 >> 16);
    putZeros(kSection1Reserved);
    put16Value(kSection2 & 0xFFFF), put16Value(kSection2 >> 16);
    putZeros(kSection2Reserved);
    // Section 2 holds the high tracks of every pattern up to and including kParallelPattern.
    for (int p = 0; p <= kParallelPattern; ++p) writeTracks(state, p, kFirstHighTrack, kTracksPerPattern);
    put16Value(kSection3 & 0xFFFF), put16Value(kSection3 >> 16);
    putBytes(values.mixerSnapshots, sizeof values.mixerSnapshots);
    putZeros(kSection3Reserved);
    put16Value(kSection4 & 0xFFFF), put16Value(kSection4 >> 16);
    const int16_t grid[kGridWords] = {values.grid.noteAreaHeight, values.grid.hideGroove, values.grid.controller,
                                      values.grid.verticalZoom, values.grid.horizontalZoom};
    for (int16_t word : grid) put16Value(uint16_t(word));
    putZeros(kSection4Reserved);
    // Section 4's marker is written again at the end; loadSongFile stops after section 4 and does
    // not read it.
    put16Value(kSection4 & 0xFFFF), put16Value(kSection4 >> 16);
}

// The reading side: a fault stops the load; what was read so far stays staged until the
// whole file has been taken.
struct Reader {
    SequencerState& state;
    RecordFault fault = RecordFault::none;

    bool ok() const { return fault == RecordFault::none; }

    // After a fault every read does nothing, so loadSongFile can run its fixed sequence without
    // checking each step.
    bool bytes(void* to, uint32_t count) {
        if (!ok()) return false;
        if (!getBytes(to, count)) fault = RecordFault::endsEarly;
        return ok();
    }
    bool skip(uint32_t count) {
        if (!ok()) return false;
        if (!skipBytes(count)) fault = RecordFault::endsEarly;
        return ok();
    }
    // b starts zeroed, so after a fault or a short read the word is 0.
    uint16_t word() {
        uint8_t b[2] = {};
        bytes(b, 2);
        return get16(b);
    }
    void damaged() {
        // Keeps the first fault: an earlier short read stays endsEarly rather than becoming
        // damaged.
        if (ok()) fault = RecordFault::damaged;
    }
    void tracks(int pattern, int firstTrack, int endTrack) {
        for (int t = firstTrack; t < endTrack && ok(); ++t) {
            uint8_t hasData = 0;
            // readTrackRecord's result becomes the fault, so a bad record stops the loop.
            if (bytes(&hasData, 1) && hasData) fault = readTrackRecord(state, state.patternTable[pattern].track[t]);
        }
    }
    void patternSection(int pattern) {
        char name[kNameLength];
        if (!bytes(name, kNameLength)) return;
        // The name changes only when all its bytes were read.
        std::memcpy(state.patternTable[pattern].name, name, kNameLength);
        tracks(pattern, 0, kFirstHighTrack);
    }
    void chain(ConductorHeader& header, ConductorKind kind) {
        if (ok()) fault = readChainRecord(state, header, kind);
    }
    // A section marker, or false where the file ends (an older file stops there).
    bool marker(uint32_t& value) {
        // No bytes left gives false without a fault, so a file ending after the fixed part loads
        // as complete.
        if (!ok() || fileBytesLeft() == 0) return false;
        uint8_t b[4];
        bytes(b, 4);
        value = get32(b);
        return ok();
    }
};

bool headerValid(const uint8_t* h) {
    // Read as signed, so a stored word of 0x8000 or more is negative and rejected.
    int16_t currentPattern = int16_t(get16(h + kCurrentPatternAt));
    uint16_t numerator = get16(h + kNumeratorAt);
    uint16_t denominator = get16(h + kDenominatorAt);
    return h[kSongEntryAt] < kUserEntries && currentPattern >= 0 && currentPattern < kUserPatterns &&
           isValidSignature(numerator, denominator) && isGrooveStep(get16(h + kGrooveStepAt)) &&
           h[kClickChannelAt] <= kMaxClickChannel && h[kClickPortAt] <= kMaxClickPort;
}

bool arrangementValid(const uint8_t* a) {
    // Each pattern number must index patternTable before applyArrangement uses it.
    for (int i = 0; i < kUserEntries; ++i)
        if (a[i * kEntryBytes + kPatternNumberAt] >= kUserPatterns) return false;
    return true;
}

// Called only after the file was read without a fault, with the indexes it stores already checked
// by headerValid.
void applyHeader(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values, const uint8_t* h) {
    state.currentPattern = int16_t(get16(h + kCurrentPatternAt));
    state.songEntry.store(h[kSongEntryAt]);
    EventRecord& signature = *state.defaultSignature.firstEvent;
    signature.setData1(uint8_t(get16(h + kNumeratorAt)));
    signature.setData2(uint8_t(get16(h + kDenominatorAt)));
    timebase.grooveStep = get16(h + kGrooveStepAt);
    state.songMode = h[kSongModeAt];
    state.thruOffChannel = h[kThruOffChannelAt];
    state.clickChannel = h[kClickChannelAt];
    state.clickVelocity = h[kClickVelocityAt];
    state.clickNote = h[kClickNoteAt];
    std::memcpy(state.noSongTranspose[0], h + kNoTransposeAAt, kChannelCount);
    state.filterNotes = h[kFilterNotesAt];
    state.filterController1 = h[kFilterController1At];
    state.filterPitchWheel = h[kFilterPitchWheelAt];
    state.filterPolyPressure = h[kFilterPolyPressureAt];
    state.filterChannelPressure = h[kFilterChannelPressureAt];
    state.filterProgram = h[kFilterProgramAt];
    state.remapOn = h[kRemapOnAt];
    state.remapFrom = h[kRemapFromAt];
    state.remapTo = h[kRemapToAt];
    state.filterController2 = h[kFilterController2At];
    state.leftLocator.store(get32(h + kLeftLocatorAt));
    state.rightLocator.store(get32(h + kRightLocatorAt));
    state.cycleOn.store(h[kCycleOnAt]);
    state.filterSysex = h[kFilterSysexAt];
    // Under external synchronisation the tempo comes from the clock, not the tempo track.
    if (!state.externalSync.load()) state.tempoTrackOn = h[kTempoTrackOnAt];
    state.clickPort = h[kClickPortAt];
    std::memcpy(state.noSongTranspose[1], h + kNoTransposeBAt, kChannelCount);
    values.gridSnap = h[kSnapAt];
}

void applyArrangement(SequencerState& state, const uint8_t* a, const uint8_t* names) {
    for (int i = 0; i < kUserEntries; ++i, a += kEntryBytes, names += kEntryNameBytes) {
        ArrangementEntry& e = state.arrangementTable[i];
        e.end = get32(a + kEndAt);
        e.patternNumber = a[kPatternNumberAt];
        // patternNumber was checked by arrangementValid before this runs.
        e.pattern = &state.patternTable[e.patternNumber];
        e.stop = a[kStopAt];
        e.transpose = int8_t(a[kTransposeAt]);
        e.upbeat = get16(a + kUpbeatAt);
        e.muteMask = get32(a + kMuteMaskAt);
        std::memcpy(e.name, names, kNameLength);
        // The slot's name bytes are copied as they are; the extra byte terminates the name.
        e.name[kNameLength] = 0;
    }
}

}  // namespace

FileResult saveSongFile(const SequencerState& state, const TimebaseSettings& timebase,
                        const SongProgramValues& values, const char* path) {
    // The block total is worked out before the file is created, and it goes into the header.
    uint32_t blockTotal = songBlockTotal(state);
    // Unlike pattern and track saves, a file that cannot be created is reported with an error.
    if (!createFile(path)) return fileRefused(kInvalidFileHandleMessage, MessageIcon::error);
    writeSong(state, timebase, values, blockTotal);
    if (!closeFile()) return fileRefused(kSaveFailedMessage + fileErrorText(), MessageIcon::error);
    return fileDone();
}

std::optional<uint64_t> songFilePrint(const SequencerState& state, const TimebaseSettings& timebase,
                                      const SongProgramValues& values) {
    // nullopt when beginPrint fails; otherwise endPrint's result over the same bytes a save
    // writes.
    if (!beginPrint()) return std::nullopt;
    writeSong(state, timebase, values, songBlockTotal(state));
    return endPrint();
}

FileResult loadSongFile(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values,
                        const char* path) {
    if (!openFile(path)) return fileFailed();
    uint8_t header[kHeaderBytes];
    // The signature is checked before clearSong, so a foreign file leaves the song as it was.
    if (!getBytes(header, 4) || get32(header) != kSongFileSignature) {
        closeFile();
        return fileRefused(kNoTaveloFileMessage);
    }
    // From here on the old song is gone: a later fault clears the song again rather than restoring
    // it.
    clearSong(state, timebase, values);

    Reader in{state};
    in.bytes(header + 4, 2);
    // Example: with 500 free blocks, a stored total of 498 loads and 499 is refused as tooBig.
    if (in.ok() && get16(header + kBlockTotalAt) + 2u > state.freeBlocks) in.fault = RecordFault::tooBig;
    in.bytes(header + 6, kHeaderBytes - 6);
    if (in.ok() && !headerValid(header)) in.damaged();
    uint8_t arrangement[kArrangementBytes];
    in.bytes(arrangement, sizeof arrangement);
    if (in.ok() && !arrangementValid(arrangement)) in.damaged();

    // Program values go into staged and reach values only at the end, so a fault leaves them as
    // they were.
    SongProgramValues staged = values;
    for (int p = 0; p < kUserPatterns; ++p) in.patternSection(p);
    in.chain(state.tempoTrack, ConductorKind::tempo);
    staged.increaseButton = int16_t(in.word());
    staged.decreaseButton = int16_t(in.word());
    in.patternSection(kParallelPattern);
    uint8_t positions[kStoredPositionCount * 4];
    in.bytes(positions, sizeof positions);
    in.skip(64);
    in.chain(state.signatureTrack, ConductorKind::signature);
    // Kept in a local until the load succeeds.
    int16_t signatureTrackOn = int16_t(in.word());
    uint8_t entryNames[kUserEntries * kEntryNameBytes];
    in.bytes(entryNames, sizeof entryNames);
    // This word, in hundredths, is the tempo applied on loading.
    int tempo = in.word();
    in.skip(1);
    in.bytes(staged.notePad, kNotePadBytes);
    staged.quantizeStrength = int16_t(in.word());
    staged.swingFactor = int16_t(in.word());
    in.skip(100);
    // The tempo must lie in the tempo range and the quantize strength in 0 to 100.
    if (in.ok() && (tempo < kMinTempoHundredths || tempo > kMaxTempoHundredths || staged.quantizeStrength < 0 ||
                    staged.quantizeStrength > 100))
        in.damaged();

    uint32_t marker = 0;
    // Sections are optional but must come in order: each block runs only when the marker just read
    // is its own. A missing section is therefore passed over, and an unknown marker ends reading
    // without a fault.
    bool more = in.marker(marker);
    if (more && marker == kSection1) {
        in.skip(kSection1Reserved);
        more = in.marker(marker);
    }
    if (more && marker == kSection2) {
        in.skip(kSection2Reserved);
        // The high tracks go straight into the patterns, like the tracks read above.
        for (int p = 0; p <= kParallelPattern; ++p) in.tracks(p, kFirstHighTrack, kTracksPerPattern);
        more = in.marker(marker);
    }
    if (more && marker == kSection3) {
        in.bytes(staged.mixerSnapshots, sizeof staged.mixerSnapshots);
        in.skip(kSection3Reserved);
        more = in.marker(marker);
    }
    if (more && marker == kSection4) {
        int16_t grid[kGridWords];
        for (int16_t& word : grid) word = int16_t(in.word());
        in.skip(kSection4Reserved);
        // Only the controller word is range-checked; a zero zoom word is replaced by kDefaultZoom
        // below.
        if (grid[2] < kMinGridController || grid[2] > kMaxGridController) in.damaged();
        staged.grid = {grid[0], grid[1], grid[2], grid[3] ? grid[3] : int16_t(kDefaultZoom),
                       grid[4] ? grid[4] : int16_t(kDefaultZoom)};
    }
    // The file is closed before either outcome is handled.
    closeFile();

    if (!in.ok()) {
        // A faulty file leaves an empty song, not the old one.
        clearSong(state, timebase, values);
        return recordFaultResult(in.fault);
    }
    // applyHeader writes the grid snap into staged, which then replaces values.
    applyHeader(state, timebase, staged, header);
    applyArrangement(state, arrangement, entryNames);
    for (int i = 0; i < kStoredPositionCount; ++i) staged.storedPositions[i] = int32_t(get32(positions + 4 * i));
    state.signatureTrackOn = signatureTrackOn;
    // Otherwise activeSignature is not touched here.
    if (signatureTrackOn) state.activeSignature = state.signatureTrack;
    // tempo passed the range check above.
    applySongTempo(state, timebase, tempo);
    values = staged;
    return fileDone();
}
