/*
 * Holds the song that record loads and saves in the library's state. File-scope TimebaseSettings
 * and SongProgramValues travel with it: loadSongFile fills them and saveSongFile writes them back,
 * and the tempo, quantize and swing getters read them. Each load and save holds an EngineHalt for
 * its whole call. A failed save is tried again, once, into the first unused TAKEnnn.SNG in the
 * current folder.
 */
#include "cli/record_song_file.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/song_loading.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "files/file_buffer.h"
#include "files/song_file.h"

namespace {

// Filled by loadRecordSong and setRecordSongTempo; they keep their default values when no song is
// loaded.
TimebaseSettings timebase;
SongProgramValues values;

constexpr int kMostKeptTakes = 999;

// The first of TAKE001.SNG, TAKE002.SNG, ... not yet there, in the current folder: the
// folder the program keeps its settings in when started here.
std::string unusedTakePath() {
    std::error_code ignored;
    // On error the folder is empty, and the take names become relative paths.
    const std::filesystem::path folder = std::filesystem::current_path(ignored);
    std::filesystem::path path;
    // When TAKE001 to TAKE999 all exist, the loop ends with path at TAKE999.SNG.
    for (int n = 1; n <= kMostKeptTakes; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "TAKE%03d.SNG", n);
        path = folder / name;
        if (!std::filesystem::exists(path, ignored)) break;
    }
    return path.string();
}

}  // namespace

bool loadRecordSong(const char* path) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    EngineHalt halt(state);
    const FileResult result = loadSongFile(state, timebase, values, path);
    if (result.done) return true;
    // When the loader gives no message of its own, "Can't open PATH" is printed instead.
    printMessage(result.message.empty() ? std::string("Can't open ") + path : result.message);
    return false;
}

int recordSongTempo() { return timebase.tempoHundredths; }
// clampTempo keeps the set value within the range it allows.
void setRecordSongTempo(int tempoHundredths) { timebase.tempoHundredths = clampTempo(tempoHundredths); }
int recordSongQuantizeStrength() { return values.quantizeStrength; }
int recordSongSwing() { return values.swingFactor; }

bool recordSongWritable(const char* path) {
    // The test creates OUT through createFile and then calls discardFile. Only a failure prints,
    // with the text of fileErrorText.
    if (createFile(path)) {
        discardFile();
        return true;
    }
    printMessage(std::string("Can't write ") + path + ": " + fileErrorText());
    return false;
}

bool saveRecordSong(const char* path) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    EngineHalt halt(state);
    const FileResult result = saveSongFile(state, timebase, values, path);
    if (result.done) return true;
    printSaveFailure(result, path);
    const std::string kept = unusedTakePath();
    // The failure of OUT is printed first, then where the take went or why it could not be kept.
    if (saveSongFile(state, timebase, values, kept.c_str()).done)
        printMessage("The take is kept in " + kept);
    else
        printMessage("Can't keep the take in " + kept + ": " + fileErrorText());
    return false;
}
