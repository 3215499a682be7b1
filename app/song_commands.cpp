#include "app/song_commands.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/file_choice.h"
#include "app/recent_files.h"
#include "app/shell_state.h"
#include "editors/home/home_view.h"
#include "files/clear_song.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/pattern_track_files.h"
#include "files/song_file.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "transport/setup/overall_settings_dialog.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "song/undo_copy.h"
#include "transport/engine_control.h"

namespace {

constexpr const char* kUntitled = "UNTITLED.SNG";

unsigned iconFlags(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::error: return kMbIconError;
        case MessageIcon::exclamation: return kMbIconExclamation;
        default: return 0;
    }
}

void showResult(Window* window, const FileResult& result) {
    if (!result.message.empty()) messageBox(window, result.message, kProgramTitle, kMbOk | iconFlags(result.icon));
}

bool refusedWhileRecording(Window* window) { return refusedWhileRecording(window, *programValues().state); }

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string fileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string withSongExtension(const std::string& name) {
    return std::filesystem::path(name).replace_extension(".SNG").string();
}

bool readable(const std::string& path) {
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

// After a file became the song: title, song name and the recent list.
void songTakesName(Window* window, const std::string& fullName, const std::string& songName) {
    setTitle(window, fileNameOnly(fullName));
    shell().songName = songName;
    addRecentFile(window, fullName);
}

// A song file brings its own choice of the increasing mouse button.
FileResult loadSong(const std::string& path) {
    ProgramValues& shared = programValues();
    FileResult result = loadSongFile(*shared.state, shared.timebase, shared.values, path.c_str());
    if (result.done) applySongMouseButtons(programValues().values);
    return result;
}

void emptySong() {
    discardUndo(*programValues().state, programValues().undo);
    clearSong(*programValues().state, programValues().timebase, programValues().values);
}

}  // namespace

void loadStartupSong(Window* window, const std::string& commandLine) {
    std::string path = commandLine.empty() ? "DEFAULT.SNG" : commandLine;
    setTitle(window, kUntitled);
    shell().songName = kUntitled;
    if (!readable(path)) return;
    std::string name = upperCase(fileNameOnly(path));
    std::string extension = upperCase(std::filesystem::path(path).extension().string());
    if (extension == ".SNG") {
        FileResult result = loadSong(path);
        showResult(window, result);
        if (!result.done) return;
        setTitle(window, name);
        shell().songName = name;
    } else if (extension == ".MID") {
        MidiImportResult result = importMidiFile(*programValues().state, programValues().timebase, path.c_str(), false, true);
        showImportMessages(window, result);
        setTitle(window, name);
        shell().songName = withSongExtension(name);
    }
}

void loadSongCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    stopEngine(*programValues().state);
    setFileKind(kSongFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, &shell().folders[kSongLoadFolder], fileName, fileTitle)) return;
    rememberFolder(shell().folders[kSongLoadFolder], fileName);
    discardUndo(*programValues().state, programValues().undo);
    FileResult result = loadSong(fileName);
    showResult(window, result);
    if (result.done) songTakesName(window, fileName, fileNameOnly(fileName));
    invalidate(window);
}

bool saveSongCommand(Window* window) {
    if (refusedWhileRecording(window)) return false;
    releaseAllNotes(*programValues().state);
    setFileKind(kSongFileKind);
    std::string fileName = shell().songName, fileTitle;
    if (!chooseSaveFile(window, &shell().folders[kSongSaveFolder], fileName, fileTitle)) return false;
    rememberFolder(shell().folders[kSongSaveFolder], fileName);
    FileResult result = saveSongFile(*programValues().state, programValues().timebase, programValues().values, fileName.c_str());
    showResult(window, result);
    if (result.done) songTakesName(window, fileName, fileNameOnly(fileName));
    return result.done;
}

void loadMidiCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    stopEngine(*programValues().state);
    setFileKind(kMidiFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, &shell().folders[kMidiLoadFolder], fileName, fileTitle)) return;
    rememberFolder(shell().folders[kMidiLoadFolder], fileName);
    MidiImportResult result = importMidiFile(*programValues().state, programValues().timebase, fileName.c_str(), false, true);
    showImportMessages(window, result);
    if (result.result) songTakesName(window, fileName, withSongExtension(fileNameOnly(fileName)));
    invalidate(window);
}

void saveMidiCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kMidiFileKind);
    std::string fileName = std::filesystem::path(shell().songName).replace_extension(".MID").string(), fileTitle;
    if (!chooseSaveFile(window, &shell().folders[kMidiSaveFolder], fileName, fileTitle)) return;
    rememberFolder(shell().folders[kMidiSaveFolder], fileName);
    FileResult result = exportMidiFile(*programValues().state, programValues().timebase, programValues().state->currentPattern, fileName.c_str());
    showResult(window, result);
    if (result.done) addRecentFile(window, fileName);
}

void loadPatternCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kPatternFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, nullptr, fileName, fileTitle)) return;
    FileResult result = loadPatternFile(*programValues().state, programValues().state->currentPattern, fileName.c_str());
    showResult(window, result);
    invalidate(window);
}

void savePatternCommand(Window* window) {
    if (refusedWhileRecording(window)) return;
    releaseAllNotes(*programValues().state);
    setFileKind(kPatternFileKind);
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
    FileResult result = loadTrackFile(*programValues().state, programValues().state->currentPattern, programValues().state->currentTrack, fileName.c_str());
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
    int answer = messageBox(window, kEraseAllQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion | kMbDefaultButton2);
    if (answer != kIdOk) return;
    stopEngine(*programValues().state);
    emptySong();
    applySongTempo(*programValues().state, programValues().timebase, kDefaultTempoHundredths);
    programValues().timebase.grooveStep = kDefaultGrooveStep;
    programValues().state->currentTrack = 0;
    homeView().firstVisibleTrack = 0;
    setScrollPosition(window, 0);
    setTitle(window, kUntitled);
    shell().songName = kUntitled;
    invalidate(window);
}

void openRecentFile(Window* window, int id) {
    if (refusedWhileRecording(window)) return;
    std::string fileName = recentFileName(window, id);
    releaseAllNotes(*programValues().state);
    stopEngine(*programValues().state);
    std::string extension = upperCase(std::filesystem::path(fileName).extension().string());
    bool done = false;
    if (extension != ".SNG") {
        bool loadConductor = true;
        bool keepOld = false;
        if (messageBox(window, kEraseBeforeMidiQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes) {
            emptySong();
        } else if (messageBox(window, kNewConductorQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdNo) {
            loadConductor = false;
        } else {
            keepOld = messageBox(window, kKeepConductorQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes;
        }
        MidiImportResult result = importMidiFile(*programValues().state, programValues().timebase, fileName.c_str(), keepOld, loadConductor);
        showImportMessages(window, result);
        done = result.result != 0;
    } else {
        if (messageBox(window, kLoadingErasesQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
        discardUndo(*programValues().state, programValues().undo);
        FileResult result = loadSong(fileName);
        if (!result.message.empty()) showResult(window, result);
        done = result.done;
    }
    if (!done) {
        if (!readable(fileName)) messageBox(window, kFileNotFoundMessage, kProgramTitle, kMbOk | kMbIconError);
        invalidate(window);
        return;
    }
    setTitle(window, fileNameOnly(fileName));
    shell().songName = withSongExtension(fileNameOnly(fileName));
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::path(fileName).parent_path(), ignored);
    invalidate(window);
}
