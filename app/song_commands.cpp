#include "app/song_commands.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/file_choice.h"
#include "app/program_state.h"
#include "app/recent_files.h"
#include "driver/state/engine_lock.h"
#include "files/clear_song.h"
#include "song/undo_copy.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/pattern_track_files.h"
#include "files/song_file.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "song/song_structure.h"

namespace {

constexpr const char* kUntitled = "UNTITLED.SNG";
// A request the engine has not served in this time is given up (no engine timer running).
constexpr auto kRequestWait = std::chrono::milliseconds(200);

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

bool refusedWhileRecording(Window* window) {
    if (!program().state->recording) return false;
    messageBox(window, kCantWhileRecordingMessage, kProgramTitle, kMbOk | kMbIconError);
    return true;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string fileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string withSongExtension(const std::string& name) {
    return std::filesystem::path(name).replace_extension(".SNG").string();
}

// Halts playback; the engine plays nothing while stopped is set.
void stopUnlessHalted(SequencerState& state) {
    lockEngine(state);
    std::atomic_ref<int16_t>(state.stopped).store(1);
    unlockEngine(state);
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
    program().songName = songName;
    addRecentFile(window, fullName);
}

void emptySong() {
    ProgramState& p = program();
    discardUndo(*p.state, p.undo);
    clearSong(*p.state, p.timebase, p.values);
}

}  // namespace

void silenceEngine(SequencerState& state) {
    std::atomic_ref<uint8_t> request(state.releaseAllRequest);
    request.store(1);
    auto until = std::chrono::steady_clock::now() + kRequestWait;
    while (request.load() != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void copyTrackToThru(SequencerState& state) {
    if (!state.patternTable) return;
    const TrackSlot& slot = trackSlot(state, state.currentPattern, state.currentTrack);
    state.thruTranspose = slot.transpose;
    state.thruPort = slot.port;
    state.thruChannel = slot.channel;
    state.thruVelocity = slot.velocity;
    state.thruCompress = slot.compress;
}

void loadStartupSong(Window* window, const std::string& commandLine) {
    ProgramState& p = program();
    std::string path = commandLine.empty() ? "DEFAULT.SNG" : commandLine;
    setTitle(window, kUntitled);
    p.songName = kUntitled;
    if (!readable(path)) return;
    std::string name = upperCase(fileNameOnly(path));
    std::string extension = upperCase(std::filesystem::path(path).extension().string());
    if (extension == ".SNG") {
        FileResult result = loadSongFile(*p.state, p.timebase, p.values, path.c_str());
        showResult(window, result);
        if (!result.done) return;
        setTitle(window, name);
        p.songName = name;
    } else if (extension == ".MID") {
        MidiImportResult result = importMidiFile(*p.state, p.timebase, path.c_str(), false, true);
        showImportMessages(window, result);
        setTitle(window, name);
        p.songName = withSongExtension(name);
    }
}

void loadSongCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    silenceEngine(*p.state);
    stopUnlessHalted(*p.state);
    setFileKind(kSongFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, &p.folders[kSongLoadFolder], fileName, fileTitle)) return;
    rememberFolder(p.folders[kSongLoadFolder], fileName);
    discardUndo(*p.state, p.undo);
    FileResult result = loadSongFile(*p.state, p.timebase, p.values, fileName.c_str());
    showResult(window, result);
    if (result.done) songTakesName(window, fileName, fileNameOnly(fileName));
    invalidate(window);
}

bool saveSongCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return false;
    silenceEngine(*p.state);
    setFileKind(kSongFileKind);
    std::string fileName = p.songName, fileTitle;
    if (!chooseSaveFile(window, &p.folders[kSongSaveFolder], fileName, fileTitle)) return false;
    rememberFolder(p.folders[kSongSaveFolder], fileName);
    FileResult result = saveSongFile(*p.state, p.timebase, p.values, fileName.c_str());
    showResult(window, result);
    if (result.done) songTakesName(window, fileName, fileNameOnly(fileName));
    return result.done;
}

void loadMidiCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    silenceEngine(*p.state);
    stopUnlessHalted(*p.state);
    setFileKind(kMidiFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, &p.folders[kMidiLoadFolder], fileName, fileTitle)) return;
    rememberFolder(p.folders[kMidiLoadFolder], fileName);
    MidiImportResult result = importMidiFile(*p.state, p.timebase, fileName.c_str(), false, true);
    showImportMessages(window, result);
    if (result.result) songTakesName(window, fileName, withSongExtension(fileNameOnly(fileName)));
    invalidate(window);
}

void saveMidiCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    silenceEngine(*p.state);
    setFileKind(kMidiFileKind);
    std::string fileName = std::filesystem::path(p.songName).replace_extension(".MID").string(), fileTitle;
    if (!chooseSaveFile(window, &p.folders[kMidiSaveFolder], fileName, fileTitle)) return;
    rememberFolder(p.folders[kMidiSaveFolder], fileName);
    FileResult result = exportMidiFile(*p.state, p.timebase, p.state->currentPattern, fileName.c_str());
    showResult(window, result);
    if (result.done) addRecentFile(window, fileName);
}

void loadPatternCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    silenceEngine(*p.state);
    setFileKind(kPatternFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, nullptr, fileName, fileTitle)) return;
    FileResult result = loadPatternFile(*p.state, p.state->currentPattern, fileName.c_str());
    showResult(window, result);
    invalidate(window);
}

void savePatternCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    silenceEngine(*p.state);
    setFileKind(kPatternFileKind);
    std::string fileName = proposedFileName(p.state->patternTable[p.state->currentPattern].name), fileTitle;
    if (!chooseSaveFile(window, nullptr, fileName, fileTitle)) return;
    showResult(window, savePatternFile(*p.state, p.state->currentPattern, fileName.c_str()));
}

void loadTrackCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    silenceEngine(*p.state);
    setFileKind(kTrackFileKind);
    std::string fileName, fileTitle;
    if (!chooseOpenFile(window, nullptr, fileName, fileTitle)) return;
    FileResult result = loadTrackFile(*p.state, p.state->currentPattern, p.state->currentTrack, fileName.c_str());
    showResult(window, result);
    invalidate(window);
}

void saveTrackCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    silenceEngine(*p.state);
    setFileKind(kTrackFileKind);
    const TrackSlot& slot = trackSlot(*p.state, p.state->currentPattern, p.state->currentTrack);
    std::string fileName = proposedFileName(slot.name), fileTitle;
    if (!chooseSaveFile(window, nullptr, fileName, fileTitle)) return;
    showResult(window, saveTrackFile(*p.state, p.state->currentPattern, p.state->currentTrack, fileName.c_str()));
}

void clearSongCommand(Window* window) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    int answer = messageBox(window, kEraseAllQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion | kMbDefaultButton2);
    if (answer != kIdOk) return;
    stopUnlessHalted(*p.state);
    emptySong();
    applySongTempo(*p.state, p.timebase, kDefaultTempoHundredths);
    p.timebase.grooveStep = kDefaultGrooveStep;
    p.state->currentTrack = 0;
    p.firstVisibleTrack = 0;
    setScrollPosition(window, 0);
    setTitle(window, kUntitled);
    p.songName = kUntitled;
    invalidate(window);
}

void openRecentFile(Window* window, int id) {
    ProgramState& p = program();
    if (refusedWhileRecording(window)) return;
    std::string fileName = recentFileName(window, id);
    silenceEngine(*p.state);
    stopUnlessHalted(*p.state);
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
        MidiImportResult result = importMidiFile(*p.state, p.timebase, fileName.c_str(), keepOld, loadConductor);
        showImportMessages(window, result);
        done = result.result != 0;
    } else {
        if (messageBox(window, kLoadingErasesQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
        discardUndo(*p.state, p.undo);
        FileResult result = loadSongFile(*p.state, p.timebase, p.values, fileName.c_str());
        if (!result.message.empty()) showResult(window, result);
        done = result.done;
    }
    if (!done) {
        if (!readable(fileName)) messageBox(window, kFileNotFoundMessage, kProgramTitle, kMbOk | kMbIconError);
        invalidate(window);
        return;
    }
    setTitle(window, fileNameOnly(fileName));
    p.songName = withSongExtension(fileNameOnly(fileName));
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::path(fileName).parent_path(), ignored);
    invalidate(window);
}
