/*
 * Carries out the File menu's commands: loading, saving, importing and exporting songs and MIDI
 * files, loading and saving patterns and tracks, clearing the song and opening a recent file. Each
 * command refuses while recording and releases held notes. A command that replaces the song first
 * asks replaceAllowed and stops the engine, and the replacement runs inside SongReplacement so the
 * engine stays halted. Afterwards takeName sets the title and song name, addRecentFile updates the
 * menu, and songSaved or songCountsAsSaved resets the change tracking. Under a session manager the
 * song name stays shell().sessionSong, and saving goes straight there.
 */
#include "app/song_commands.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/file_choice.h"
#include "app/recent_files.h"
#include "app/settings_binding.h"
#include "app/shell_state.h"
#include "autosave/autosave.h"
#include "autosave/song_changes.h"
#include "state/engine_lock.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/main_buttons.h"
#include "editors/undo_history/undo_command.h"
#include "files/file_buffer.h"
#include "files/clear_song.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/pattern_track_files.h"
#include "files/song_file.h"
#include "mixer/mixer_values.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"
#include "setup/overall_settings_dialog.h"
#include "transport/transport_control.h"

namespace {

constexpr const char* kUntitled = "UNTITLED.SNG";

// Any icon other than error and exclamation adds no flag, so the box shows no icon.
unsigned iconFlags(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::error: return kMbIconError;
        case MessageIcon::exclamation: return kMbIconExclamation;
        default: return 0;
    }
}

// An empty message means there is nothing to report, and no box appears.
void showResult(Window* window, const FileResult& result) {
    if (!result.message.empty()) messageBox(window, result.message, kProgramTitle, kMbOk | iconFlags(result.icon));
}

bool refusedWhileRecording(Window* window) { return refusedWhileRecording(window, *programValues().state); }

std::string fileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// replace_extension swaps only the last extension: "tune.mid" gives "tune.SNG", "a.b.mid" gives
// "a.b.SNG", and a name without an extension gets ".SNG" appended.
std::string withSongExtension(const std::string& name) {
    return std::filesystem::path(name).replace_extension(".SNG").string();
}

std::string upperExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Upper-casing lets ".mid" and ".Mid" both compare equal to ".MID". The cast to unsigned char
    // keeps toupper defined for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return extension;
}

bool readable(const std::string& path) {
    // Opening the file for reading and closing it at once is the whole test, so a missing file and
    // an unreadable one both give false.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

void showImportMessages(Window* window, const MidiImportResult& result) {
    for (const MidiFileMessage& message : result.messages) {
        messageBox(window, message.text, kProgramTitle, kMbOk | iconFlags(message.icon));
    }
}

// Under a session the song, whatever was loaded into it, stays the session's own file.
void takeName(Window* window, const std::string& title, const std::string& songName) {
    // When a session song is set, both arguments are ignored: every load, import and clear leaves
    // the session's title and file in place.
    const bool session = !shell().sessionSong.empty();
    setTitle(window, session ? shell().sessionTitle : title);
    shell().songName = session ? shell().sessionSong : songName;
}

// After a file became the song: title, song name and the recent list.
void songTakesName(Window* window, const std::string& fullName, const std::string& songName) {
    takeName(window, fileNameOnly(fullName), songName);
    addRecentFile(window, fullName);
}

void emptySong() {
    clearSong(*programValues().state, programValues().timebase, programValues().values);
    resetMixer(*programValues().state, programValues().values.mixerSnapshots);
    startHistory();
}

// A song file that failed to load after its first bytes left the song cleared.
bool songCleared(const FileResult& result) {
    // A refused file (kNoTaveloFileMessage) leaves the old song untouched. A failure with any
    // other message has already cleared it, and a failure with no message counts as not cleared.
    return !result.done && !result.message.empty() && result.message != kNoTaveloFileMessage;
}

// Holds the stopped engine while the song is replaced, so that neither the timer nor a MIDI
// Start from outside plays chains being freed.
struct SongReplacement {
    // Members are built in declaration order and destroyed in reverse, so the engine is halted
    // before the busy cursor appears and is released only after the cursor goes.
    explicit SongReplacement(SequencerState& state) : halt(state) {}
    EngineHalt halt;
    BusyCursor busy;
};

// The buttons show the new song's switches and, for a loaded song, the song stands at its
// start.
void afterNewSong(Window* window, bool toStart) {
    if (toStart) returnToStart(programTransport(), 1);
    showMainButtonStates();
    invalidate(window);
}

// A song file brings its own choice of the increasing mouse button.
FileResult loadSong(const std::string& path) {
    ProgramValues& shared = programValues();
    FileResult result;
    {
        SongReplacement replacing(*shared.state);
        // A file without snapshots brings a new song's, not those of the song before it.
        uint8_t kept[kMixerSnapshotCount][kMixerSnapshotBytes];
        // The old snapshots are copied aside before the reset, so that a refused load can put them
        // back unchanged.
        std::memcpy(kept, shared.values.mixerSnapshots, sizeof kept);
        resetMixerSnapshots(shared.values.mixerSnapshots);
        result = loadSongFile(*shared.state, shared.timebase, shared.values, path.c_str());
        // A loaded or cleared song gets fresh mixer ports and a new undo history. A refused file
        // keeps the old song's history and gets its snapshots back.
        if (result.done || songCleared(result)) {
            resetMixerPorts(*shared.state);
            startHistory();
        } else {
            std::memcpy(shared.values.mixerSnapshots, kept, sizeof kept);
        }
    }
    // This runs after the block has ended, so the engine is already released when the song's
    // mouse-button choice is applied.
    if (result.done) applySongMouseButtons(shared.values);
    return result;
}

MidiImportResult importMidi(const std::string& path, bool erase, bool keepOld, bool loadConductor) {
    SongReplacement replacing(*programValues().state);
    // With erase the song is emptied first; without it the import merges into the existing song.
    // The history restarts only when the import reports a result.
    if (erase) emptySong();
    MidiImportResult result = importMidiFile(*programValues().state, programValues().timebase, path.c_str(), keepOld, loadConductor);
    if (result.result) startHistory();
    return result;
}

// Before the song is replaced: a song with unsaved changes is offered for saving (not under
// a session manager, which decides itself), and that one question stands for the command's
// own (partQuestion, OK/Cancel), which is asked of an unchanged song. False for Cancel or a
// failed save.
bool replaceAllowed(Window* window, const char* partQuestion = nullptr) {
    // A session song or an unchanged song gets only the command's own question, with Cancel as the
    // default button, and no question at all when partQuestion is null. For a changed song, Yes
    // saves and continues only if the save succeeds, No continues, and Cancel stops.
    if (!shell().sessionSong.empty() || !songChanged(0)) {
        return !partQuestion ||
               messageBox(window, partQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion | kMbDefaultButton2) == kIdOk;
    }
    const int answer = messageBox(window, kSaveChangesQuestion + shell().songName + "?", kProgramTitle,
                                  kMbYesNoCancel | kMbIconQuestion);
    if (answer == kIdCancel) return false;
    return answer == kIdNo || saveSongCommand(window);
}

// A pattern or track file loaded while the song may play: the engine waits meanwhile, and
// a playing one goes on from the song position through the new chains.
template <typename Load>
FileResult loadWhilePlaying(Load load) {
    SequencerState& state = *programValues().state;
    // Whether the engine runs must be read before the halt, which stops it. Afterwards a running
    // engine is relocated to the position it had reached.
    const bool running = engineRunning(state);
    EngineHalt halt(state);
    BusyCursor busy;
    FileResult result = load();
    if (running) locateSong(state, state.position.load());
    return result;
}

// The questions before a MIDI file is imported; the answer to the first one.
bool askMidiQuestions(Window* window, bool& keepOld, bool& loadConductor) {
    // Tracing the answers: Yes to erase returns true with keepOld false and loadConductor true. No
    // and then No gives loadConductor false. No and then Yes asks a third question, whose answer
    // sets keepOld.
    keepOld = false;
    loadConductor = true;
    if (messageBox(window, kEraseBeforeMidiQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes) return true;
    if (messageBox(window, kNewConductorQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdNo) {
        loadConductor = false;
    } else {
        keepOld = messageBox(window, kKeepConductorQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes;
    }
    return false;
}

// The song of the command line, or DEFAULT.SNG when it is empty.
std::string startupSongPath(const std::string& commandLine) { return commandLine.empty() ? "DEFAULT.SNG" : commandLine; }

}  // namespace

void loadStartupSong(Window* window, const std::string& commandLine) {
    std::string path = startupSongPath(commandLine);
    // The name is set to untitled before anything is read, so an unreadable path or an extension
    // other than .SNG or .MID leaves an empty untitled song with a started history.
    takeName(window, kUntitled, kUntitled);
    startHistory();
    if (!readable(path)) return;
    std::string name = fileNameOnly(path);
    std::string extension = upperExtension(path);
    if (extension == ".SNG") {
        FileResult result = loadSong(path);
        showResult(window, result);
        if (result.done) takeName(window, name, name);
        afterNewSong(window, true);
    } else if (extension == ".MID") {
        MidiImportResult result = importMidi(path, false, false, true);
        showImportMessages(window, result);
        // An imported MIDI file names the song with .SNG, so a later save proposes "take.SNG"
        // rather than the imported "take.mid".
        if (result.result) takeName(window, name, withSongExtension(name));
        afterNewSong(window, true);
    }
}

bool restoreRecoveredSong(Window* window, const std::string& path) {
    FileResult result = loadSong(path);
    showResult(window, result);
    // A recovered song stays untitled even when it loads, so a later save proposes UNTITLED.SNG
    // instead of some earlier file's name.
    takeName(window, kUntitled, kUntitled);
    afterNewSong(window, true);
    return result.done;
}

void loadSongCommand(Window* window) {
    // The unsaved-changes question comes before the file dialog, and the engine is stopped before
    // the dialog opens. Cancelling the dialog therefore leaves the engine stopped and the song
    // unchanged.
    if (refusedWhileRecording(window) || !replaceAllowed(window)) return;
    releaseAllNotes(*programValues().state);
    stopEngine(*programValues().state);
    setFileKind(kSongFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, &shell().folders[kSongLoadFolder], fileName, fileTitle)) return;
    rememberFolder(shell().folders[kSongLoadFolder], fileName);
    FileResult result = loadSong(fileName);
    showResult(window, result);
    if (result.done) songTakesName(window, fileName, fileNameOnly(fileName));
    // A failed load that cleared the song also drops its old name, so the empty song can't be
    // saved over the previous file by accident.
    if (songCleared(result)) takeName(window, kUntitled, kUntitled);
    afterNewSong(window, true);
    // Counted once the song stands at its start, where a loaded song stands.
    if (result.done || songCleared(result)) songCountsAsSaved();
}

std::string saveSessionSong(Window* window) {
    SequencerState& state = *programValues().state;
    // Failures come back as text: saveForManager hands them to the session manager, and
    // saveSongCommand shows them in a box.
    if (state.recording.load()) return kCantWhileRecordingMessage;
    releaseAllNotes(state);
    BusyCursor busy;
    FileResult result = saveSongFile(state, programValues().timebase, programValues().values, shell().sessionSong.c_str());
    if (!result.done) return "Can't save " + shell().sessionSong + ": " + fileErrorText();
    songSaved();
    // The settings are written with each session save because they live in the session's folder
    // next to the song.
    saveSettings(window);
    return "";
}

bool saveSongCommand(Window* window) {
    if (refusedWhileRecording(window)) return false;
    if (!shell().sessionSong.empty()) {
        const std::string failure = saveSessionSong(window);
        if (!failure.empty()) messageBox(window, failure, kProgramTitle, kMbOk | kMbIconError);
        return failure.empty();
    }
    releaseAllNotes(*programValues().state);
    setFileKind(kSongFileKind);
    // The dialog proposes the current song name, for example "UNTITLED.SNG" for a new song.
    std::string fileName = shell().songName, fileTitle;
    if (!chooseSaveFile(window, &shell().folders[kSongSaveFolder], fileName, fileTitle)) return false;
    rememberFolder(shell().folders[kSongSaveFolder], fileName);
    BusyCursor busy;
    FileResult result = saveSongFile(*programValues().state, programValues().timebase, programValues().values, fileName.c_str());
    showResult(window, result);
    // The recent list receives the full path, while the title shows only the file name.
    if (result.done) songTakesName(window, fileName, fileNameOnly(fileName));
    if (result.done) songSaved();
    return result.done;
}

void loadMidiCommand(Window* window) {
    if (refusedWhileRecording(window) || !replaceAllowed(window)) return;
    releaseAllNotes(*programValues().state);
    stopEngine(*programValues().state);
    setFileKind(kMidiFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, &shell().folders[kMidiLoadFolder], fileName, fileTitle)) return;
    rememberFolder(shell().folders[kMidiLoadFolder], fileName);
    // The MIDI file goes into the recent list as soon as it is chosen, before the questions and
    // the import.
    addRecentFile(window, fileName);
    bool keepOld = false, loadConductor = true;
    const bool erase = askMidiQuestions(window, keepOld, loadConductor);
    // Only an erasing import renames the song; a merge keeps the old song's title and name.
    if (erase) takeName(window, fileNameOnly(fileName), withSongExtension(fileNameOnly(fileName)));
    MidiImportResult result = importMidi(fileName, erase, keepOld, loadConductor);
    showImportMessages(window, result);
    afterNewSong(window, false);
    // A song made afresh from the file is that file as it stands; one merged into the old song
    // differs from the old song's file.
    if (erase && result.result) songCountsAsSaved();
}

void saveMidiCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kMidiFileKind);
    // The proposal keeps the song's name with .MID: "UNTITLED.SNG" gives "UNTITLED.MID". Only the
    // current pattern is exported.
    std::string fileName = std::filesystem::path(shell().songName).replace_extension(".MID").string(), fileTitle;
    if (!chooseSaveFile(window, &shell().folders[kMidiSaveFolder], fileName, fileTitle)) return;
    rememberFolder(shell().folders[kMidiSaveFolder], fileName);
    // The title and the recent list change before the export runs, whatever its result.
    setTitle(window, fileNameOnly(fileName));
    addRecentFile(window, fileName);
    BusyCursor busy;
    showResult(window, exportMidiFile(*programValues().state, programValues().timebase, programValues().state->currentPattern, fileName.c_str()));
}

void loadPatternCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kPatternFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, nullptr, fileName, fileTitle)) return;
    // The lambda captures by reference and runs inside loadWhilePlaying, while the engine is
    // halted.
    FileResult result = loadWhilePlaying([&] {
        return loadPatternFile(*programValues().state, programValues().state->currentPattern, fileName.c_str());
    });
    showResult(window, result);
    invalidate(window);
}

void savePatternCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kPatternFileKind);
    // The proposed file name comes from the current pattern's name.
    std::string fileName = proposedFileName(programValues().state->patternTable[programValues().state->currentPattern].name), fileTitle;
    if (!chooseSaveFile(window, nullptr, fileName, fileTitle)) return;
    showResult(window, savePatternFile(*programValues().state, programValues().state->currentPattern, fileName.c_str()));
}

void loadTrackCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kTrackFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, nullptr, fileName, fileTitle)) return;
    FileResult result = loadWhilePlaying([&] {
        return loadTrackFile(*programValues().state, programValues().state->currentPattern,
                             programValues().state->currentTrack, fileName.c_str());
    });
    showResult(window, result);
    invalidate(window);
}

void saveTrackCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kTrackFileKind);
    const TrackSlot& slot = trackSlot(*programValues().state, programValues().state->currentPattern, programValues().state->currentTrack);
    std::string fileName = proposedFileName(slot.name), fileTitle;
    if (!chooseSaveFile(window, nullptr, fileName, fileTitle)) return;
    showResult(window, saveTrackFile(*programValues().state, programValues().state->currentPattern, programValues().state->currentTrack, fileName.c_str()));
}

void clearSongCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    // For a changed song the save question stands in for kEraseAllQuestion; an unchanged song gets
    // kEraseAllQuestion itself.
    if (!replaceAllowed(window, kEraseAllQuestion)) return;
    releaseAllNotes(*programValues().state);
    stopEngine(*programValues().state);
    {
        SongReplacement replacing(*programValues().state);
        emptySong();
        // The default tempo is applied while the engine is still halted, so the engine never runs
        // with the emptied song at an old tempo.
        applySongTempo(*programValues().state, programValues().timebase, kDefaultTempoHundredths);
    }
    // The groove step, current track, first visible track and scroll position are reset so the
    // views start at the top of the empty song.
    programValues().timebase.grooveStep = kDefaultGrooveStep;
    programValues().state->currentTrack = 0;
    homeView().firstVisibleTrack = 0;
    setScrollPosition(window, 0);
    takeName(window, kUntitled, kUntitled);
    songCountsAsSaved();
    afterNewSong(window, false);
}

void openRecentFile(Window* window, int id) {
    if (refusedWhileRecording(window)) return;
    // The name is read back from the menu item's own text, so it is whatever path that item shows.
    std::string fileName = recentFileName(window, id);
    releaseAllNotes(*programValues().state);
    stopEngine(*programValues().state);
    // Any extension other than .SNG, including none, is treated as a MIDI import.
    const bool songFile = upperExtension(fileName) == ".SNG";
    bool done = false;
    if (!songFile) {
        if (!replaceAllowed(window)) return;
        bool keepOld = false, loadConductor = true;
        const bool erase = askMidiQuestions(window, keepOld, loadConductor);
        MidiImportResult result = importMidi(fileName, erase, keepOld, loadConductor);
        showImportMessages(window, result);
        done = result.result != 0;
    } else {
        if (!replaceAllowed(window, kLoadingErasesQuestion)) return;
        FileResult result = loadSong(fileName);
        showResult(window, result);
        done = result.done;
        if (songCleared(result)) takeName(window, kUntitled, kUntitled);
    }
    if (!done) {
        // Only an unreadable file gets the not-found box; any other failure has already been
        // reported by showResult or showImportMessages.
        if (!readable(fileName)) messageBox(window, kFileNotFoundMessage, kProgramTitle, kMbOk | kMbIconError);
        afterNewSong(window, false);
        return;
    }
    // On success the title is the file name and the song name carries .SNG: "take.mid" gives the
    // title "take.mid" and the song "take.SNG". The recent list keeps its order.
    takeName(window, fileNameOnly(fileName), withSongExtension(fileNameOnly(fileName)));
    std::error_code ignored;
    // The working folder moves to the file's folder. A failure to change it is ignored.
    std::filesystem::current_path(std::filesystem::path(fileName).parent_path(), ignored);
    afterNewSong(window, songFile);
    // Only a loaded song file counts as saved. An imported MIDI song is left to the change
    // tracking.
    if (songFile) songCountsAsSaved();
}
