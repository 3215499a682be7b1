/*
 * Saves and loads one pattern or one track. A six-byte head holds the signature and the stored
 * block total. For a pattern, the name and one presence byte per track follow, and each present
 * track is followed by its track record. The stored total lets a load refuse a file too big for
 * the free pool before any record is read. A failed pattern load gives back the blocks it took and
 * restores the old slots.
 */
#include "files/pattern_track_files.h"

#include <cctype>
#include <cstring>

#include "files/file_buffer.h"
#include "files/little_endian.h"
#include "files/track_record.h"
#include "song/chain.h"

namespace {

constexpr size_t kProposedNameLength = 8;
constexpr uint32_t kLoadReserve = 2;  // free blocks a load keeps beyond the stored total

FileResult finishWrite() {
    if (!closeFile()) return fileRefused(kSaveFailedMessage + fileErrorText(), MessageIcon::error);
    return fileDone();
}

void putHead(uint32_t signature, uint32_t blocks) {
    uint8_t head[6];
    put32(head, signature);
    put16(head + 4, blocks);
    putBytes(head, sizeof head);
}

// Opens the file and checks its signature and block total; on refusal the file is closed.
FileResult openChecked(const SequencerState& state, const char* path, uint32_t signature) {
    if (!openFile(path)) return fileFailed();
    uint8_t head[6];
    if (!getBytes(head, 4) || get32(head) != signature) {
        closeFile();
        return fileRefused(kNoTaveloFileMessage);
    }
    if (!getBytes(head + 4, 2)) {
        closeFile();
        return fileRefused(kFileEndsEarlyMessage);
    }
    // Example: with 100 free blocks a stored total of 98 loads (98 + 2 = 100) and 99 is refused.
    if (state.freeBlocks < get16(head + 4) + kLoadReserve) {
        closeFile();
        return fileRefused(kFileTooBigMessage);
    }
    return fileDone();
}

}  // namespace

std::string proposedFileName(const char* name) {
    std::string proposed;
    // Stops at the terminator or after 8 characters; "My Song!" gives "My_Song_".
    for (size_t i = 0; i < kProposedNameLength && name[i]; ++i)
        proposed += std::isalnum(static_cast<unsigned char>(name[i])) ? name[i] : '_';
    return proposed;
}

FileResult savePatternFile(const SequencerState& state, int pattern, const char* path) {
    const Pattern& p = state.patternTable[pattern];
    uint32_t total = 0;
    // Only tracks with data count, the same ones whose records follow.
    for (const TrackSlot& slot : p.track)
        if (slot.hasData) total += slot.blockCount;
    if (!createFile(path)) return fileFailed();
    putHead(kPatternFileSignature, total);
    putBytes(p.name, kNameLength);
    for (const TrackSlot& slot : p.track) {
        uint8_t hasData = slot.hasData ? 1 : 0;
        putBytes(&hasData, 1);
        if (hasData) writeTrackRecord(state, slot);
    }
    return finishWrite();
}

FileResult saveTrackFile(const SequencerState& state, int pattern, int track, const char* path) {
    const TrackSlot& slot = state.patternTable[pattern].track[track];
    // Refused before createFile, so no file is made or replaced.
    if (!slot.hasData) return fileRefused(kNoDataOnTrackMessage);
    if (!createFile(path)) return fileFailed();
    putHead(kTrackFileSignature, slot.blockCount);
    writeTrackRecord(state, slot);
    return finishWrite();
}

FileResult loadPatternFile(SequencerState& state, int pattern, const char* path) {
    Pattern& p = state.patternTable[pattern];
    // Any track with data refuses the load before the file is opened.
    for (const TrackSlot& slot : p.track)
        if (slot.hasData) return fileRefused(kDestinationNotEmptyMessage);
    FileResult opened = openChecked(state, path, kPatternFileSignature);
    if (!opened.done) return opened;

    // Copied before any read so that a fault can put back the old name and slots. Since every slot
    // was empty, the blocks to give back are exactly those of the tracks read here.
    const Pattern before = p;
    RecordFault fault = RecordFault::none;
    char name[kNameLength];
    if (!getBytes(name, kNameLength)) fault = RecordFault::endsEarly;
    std::memcpy(p.name, name, kNameLength);
    // Stops at the first fault, so later tracks keep their empty slots.
    for (int t = 0; t < kTracksPerPattern && fault == RecordFault::none; ++t) {
        uint8_t hasData = 0;
        if (!getBytes(&hasData, 1)) fault = RecordFault::endsEarly;
        else if (hasData) fault = readTrackRecord(state, p.track[t]);
    }
    closeFile();
    if (fault == RecordFault::none) return fileDone();

    // The pattern was empty: give back what was read and restore its slots.
    for (int t = 0; t < kTracksPerPattern; ++t)
        if (p.track[t].hasData) clearTrack(state, pattern, t);
    // This also restores the name that was overwritten before the tracks were read.
    p = before;
    return recordFaultResult(fault);
}

FileResult loadTrackFile(SequencerState& state, int pattern, int track, const char* path) {
    TrackSlot& slot = state.patternTable[pattern].track[track];
    if (slot.hasData) return fileRefused(kTrackNotEmptyMessage);
    FileResult opened = openChecked(state, path, kTrackFileSignature);
    if (!opened.done) return opened;
    RecordFault fault = readTrackRecord(state, slot);
    closeFile();
    return fault == RecordFault::none ? fileDone() : recordFaultResult(fault);
}
