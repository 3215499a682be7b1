#include "cli/record_song_file.h"

#include <string>

#include "cli/song_loading.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "files/song_file.h"

namespace {

TimebaseSettings timebase;
SongProgramValues values;

}  // namespace

bool loadRecordSong(const char* path) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    EngineHalt halt(state);
    const FileResult result = loadSongFile(state, timebase, values, path);
    if (result.done) return true;
    printMessage(result.message.empty() ? std::string("Can't open ") + path : result.message);
    return false;
}

int recordSongTempo() { return timebase.tempoHundredths; }
void setRecordSongTempo(int tempoHundredths) { timebase.tempoHundredths = clampTempo(tempoHundredths); }
int recordSongQuantizeStrength() { return values.quantizeStrength; }
int recordSongSwing() { return values.swingFactor; }

bool saveRecordSong(const char* path) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    EngineHalt halt(state);
    const FileResult result = saveSongFile(state, timebase, values, path);
    if (!result.done) printMessage(result.message.empty() ? std::string("Can't save ") + path : result.message);
    return result.done;
}
