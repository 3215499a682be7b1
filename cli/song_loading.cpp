/*
 * Decides what a path holds and reads or writes it as a song file or a MIDI file. Input is
 * recognised by its first bytes in inputKind, output by the name's extension in outputKind.
 * readAnySong dispatches on the input kind: it loads a song file directly, or clears the song
 * before a MIDI import. It folds the import result and messages into a SongLoad whose complete
 * flag any loss clears. loadAnySong prints those messages, writeAnySong picks song file,
 * whole-song MIDI or single-pattern MIDI export, and midiOutputRefusal tells a caller beforehand
 * when a MIDI file cannot keep the song.
 */
#include "cli/song_loading.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/clear_song.h"
#include "files/file_buffer.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "song/song_structure.h"

namespace {

// readAnySong adds these two messages from the import result's eventsPastEnd and trackTooLong
// flags, after the importer's own messages.
constexpr const char* kEventsPastEndMessage =
    "Some events lie after the last position a song can hold and are not loaded!";
constexpr const char* kTrackTooLongMessage =
    "A track of the file holds more events than one track can (65535 blocks of 32)!";

// True when the four bytes at offset at equal id. The count check keeps a short read from being
// compared past the bytes read, so "RMID" at offset 8 needs at least 12 bytes read.
bool startsWith(const unsigned char* bytes, size_t count, size_t at, const char* id) {
    return count >= at + 4 && std::memcmp(bytes + at, id, 4) == 0;
}

// The dot is searched only after the last slash, so a dot in a folder name does not count:
// "dir.v2/song" yields "" and "A/Song.MID" yields "mid". A name with no dot yields an empty
// string.
std::string lowerExtension(const char* path) {
    const char* name = std::strrchr(path, '/');
    const char* dot = std::strrchr(name ? name : path, '.');
    std::string extension;
    if (dot)
        for (const char* c = dot + 1; *c; ++c) extension += char(std::tolower(static_cast<unsigned char>(*c)));
    return extension;
}

// After these messages part of the file was left out, so readAnySong marks the load incomplete
// even when the import itself reports success.
bool dropsPart(const MidiFileMessage& message) {
    return message.text == kMidiFileTooBigMessage || message.text == kMaximumTracksMessage;
}

// The playback parameters a MIDI file has no place for (a fixed channel it keeps).
const char* parameterLost(const TrackSlot& slot) {
    // Checked in this order, so only the first lost parameter is named: a track that is both muted
    // and transposed is refused for "mute".
    if (slot.mute) return "mute";
    if (slot.transpose) return "transpose";
    if (slot.loopEnd != kNoLoop) return "loop";
    if (slot.delay) return "delay";
    if (slot.compress) return "compression";
    if (slot.velocity) return "velocity";
    if (slot.quantize) return "quantize";
    if (slot.port) return "port B";
    return nullptr;
}

}  // namespace

InputKind inputKind(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return {SongFileKind::other, std::string("Can't open ") + path + ": " + std::strerror(errno)};
    // A folder opens for reading but yields no bytes.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return {SongFileKind::other, std::string("Can't open ") + path + ": " + std::strerror(EISDIR)};
    }
    // Twelve bytes cover the farthest signature checked, "RMID" at offset 8. A file shorter than
    // four bytes falls through to kind other.
    unsigned char lead[12];
    const size_t count = std::fread(lead, 1, sizeof lead, file);
    std::fclose(file);
    // The signature constant is split lowest byte first, so it matches the file's first four bytes
    // as stored in little-endian order.
    const unsigned char song[4] = {uint8_t(kSongFileSignature), uint8_t(kSongFileSignature >> 8),
                                   uint8_t(kSongFileSignature >> 16), uint8_t(kSongFileSignature >> 24)};
    if (count >= 4 && std::memcmp(lead, song, 4) == 0) return {SongFileKind::song, {}};
    if (startsWith(lead, count, 0, "MThd")) return {SongFileKind::midi, {}};
    if (startsWith(lead, count, 0, "RIFF") && startsWith(lead, count, 8, "RMID")) return {SongFileKind::midi, {}};
    return {SongFileKind::other,
            std::string("Not a song or MIDI file: ") + path +
                " (it starts neither as a song file nor as a Standard or RIFF MIDI file)"};
}

SongFileKind outputKind(const char* path) {
    const std::string extension = lowerExtension(path);
    if (extension == "sng") return SongFileKind::song;
    if (extension == "mid" || extension == "midi" || extension == "smf" || extension == "kar")
        return SongFileKind::midi;
    return SongFileKind::other;
}


// Only a name ending in .sng (any case) becomes a song file; every other name is written as a MIDI
// file, even one that outputKind calls other.
bool writeAnySong(const CliSong& song, const char* path, int pattern) {
    FileResult result;
    if (outputKind(path) == SongFileKind::song)
        result = saveSongFile(song.state, song.timebase, song.values, path);
    else if (pattern == kWholeSong)
        result = exportMidiSong(song.state, song.timebase, path);
    else
        result = exportMidiFile(song.state, song.timebase, pattern, path);
    if (result.done) return true;
    printSaveFailure(result, path);
    return false;
}

void printSaveFailure(const FileResult& result, const char* path) {
    // A failure with an empty message still prints a line naming the path.
    printMessage(result.message.empty() ? std::string("Can't write ") + path : result.message);
    // The song file's own message for a file it could not create names no reason.
    if (result.message == kInvalidFileHandleMessage) printMessage(std::string(path) + ": " + fileErrorText());
}

std::string midiOutputRefusal(const SequencerState& state) {
    const int tracks = exportedTrackCount(state);
    // One chunk beyond the tracks is counted, so at most kMaxImportChunks - 1 tracks pass: were it
    // 17, then 16 tracks are accepted and 17 refused. This count is checked before the per-track
    // checks, so its refusal wins.
    if (tracks + 1 > kMaxImportChunks)
        return "Can't write " + std::to_string(tracks) + " tracks to a MIDI file: it loads again with at most " +
               std::to_string(kMaxImportChunks - 1) + "; write a .SNG";
    // Patterns 0 through kParallelPattern inclusive are scanned in pattern, then track order. The
    // first track holding data with a lost parameter is named 1-based, so pattern index 0, track
    // index 2 shows as track 1.3.
    for (int p = 0; p <= kParallelPattern; ++p)
        for (int t = 0; t < kTracksPerPattern; ++t) {
            const TrackSlot& slot = state.patternTable[p].track[t];
            if (!slot.hasData) continue;
            if (const char* lost = parameterLost(slot))
                return "Can't write track " + std::to_string(p + 1) + "." + std::to_string(t + 1) +
                       " to a MIDI file: it has no place for the track's " + lost + "; write a .SNG";
        }
    return {};
}

SongLoad readAnySong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values, const char* path) {
    SongLoad load;
    const InputKind input = inputKind(path);
    switch (input.kind) {
        case SongFileKind::song: {
            // A song file loads without a prior clear. poolShort is set only for the file-too-big
            // message, and a failure with no message gets a generic one.
            const FileResult result = loadSongFile(state, timebase, values, path);
            load.complete = result.done;
            load.poolShort = result.message == kFileTooBigMessage;
            if (!result.done) load.messages.push_back(result.message.empty() ? std::string("Can't open ") + path : result.message);
            return load;
        }
        case SongFileKind::midi: {
            // The song is emptied first, so the import starts from a cleared state rather than
            // adding to the previous song.
            clearSong(state, timebase, values);
            const MidiImportResult result = importMidiFile(state, timebase, path, false, true);
            // Complete only when the import returned 1 and no events or tracks were cut; a message
            // that drops a part clears the flag again in the loop below.
            load.complete = result.result == 1 && !result.eventsPastEnd && !result.trackTooLong;
            for (const MidiFileMessage& message : result.messages) {
                load.messages.push_back(message.text);
                if (dropsPart(message)) load.complete = false;
                // A too-big message counts as a short pool only when no track was too long, since
                // a track over the per-track limit fits no pool size.
                if (message.text == kMidiFileTooBigMessage && !result.trackTooLong) load.poolShort = true;
            }
            if (result.eventsPastEnd) load.messages.push_back(kEventsPastEndMessage);
            if (result.trackTooLong) load.messages.push_back(kTrackTooLongMessage);
            // A failed import that gave no message of its own still leaves one line for the
            // caller.
            if (result.result != 1 && result.messages.empty()) load.messages.push_back(std::string("Can't open ") + path);
            return load;
        }
        case SongFileKind::other: break;
    }
    // Kind other: the reason inputKind gave is the only message.
    load.messages.push_back(input.reason);
    return load;
}

bool loadAnySong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values, const char* path) {
    const SongLoad load = readAnySong(state, timebase, values, path);
    // Messages are printed whatever the outcome, so a partial load prints its warnings and still
    // returns false.
    for (const std::string& message : load.messages) printMessage(message);
    return load.complete;
}
