/*
 * Moves settings between the settings file, the device names companion file and the running
 * program. loadSettings lays the file over defaults and spreads the values into the sequencer
 * state, the shared program values and the shell state. saveSettings starts from the settings as
 * read and overwrites them with current values before it writes both files. Recent names too long
 * for the fixed field travel in the companion file.
 */
#include "app/settings_binding.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/recent_files.h"
#include "app/shell_state.h"
#include "files/device_names_file.h"
#include "platform/midi/synth/synth_backend.h"
#include "platform/ui/window.h"
#include "program/autosave_interval.h"
#include "program/program_values.h"

namespace {

// Copies at most bytes - 1 characters and always ends with a zero, so a name as long as the field
// or longer is cut to bytes - 1 characters.
void copyName(char* destination, const std::string& name, int bytes) {
    std::strncpy(destination, name.c_str(), bytes - 1);
    destination[bytes - 1] = 0;
}

}  // namespace

void loadSettings(SequencerState& state) {
    // The defaults take the screen size and the first folder, so shell().screen and folders[0]
    // must be set before this call.
    Settings s = defaultSettings(shell().screen.width, shell().screen.height, shell().folders[0].c_str());
    readSettings(shell().settingsPath.c_str(), s);
    // The whole record is kept so that saveSettings can start from it and write back every field
    // it does not set itself.
    shell().settings = s;
    state.portAChoice = s.portAChoice;
    state.portBChoice = s.portBChoice;
    state.inputChoice = s.inputChoice;
    // Each choice opens the device it named last time, wherever the lists have moved it;
    // a fresh install plays through the built-in synthesizer.
    DeviceNames names;
    LongRecentFiles longRecent;
    // Port A gets the synthesizer only when the device names file can't be read and no settings
    // file exists either. A settings file without its companion keeps the names at their defaults.
    if (!readDeviceNames(deviceNamesPath(shell().settingsPath), names, &longRecent) &&
        !std::filesystem::exists(shell().settingsPath))
        names.portA = midi::synth::kSynthDeviceName;
    rememberDeviceNames(state, names);
    std::snprintf(state.connectionsPath, sizeof state.connectionsPath, "%s", connectionsPath(shell().settingsPath).c_str());
    autosaveSeconds() = names.autosaveSeconds;
    shell().inputHintShownFor = names.inputHintShownFor;
    state.jackTransport.mode.store(uint8_t(names.jackTransport));
    setOneStep(programValues().history, names.undoOneStep);
    // Megabytes shifted left by 20 bits give bytes: 8 becomes 8388608. saveSettings shifts back,
    // dropping any remainder below a whole megabyte.
    setHistoryCap(programValues().history, size_t(names.undoMegabytes) << 20);
    for (int c = 0; c < kSettingsChannels; ++c) {
        programValues().generalMidiChannels[0][c] = s.firstChannelList[c] != 0;
        programValues().generalMidiChannels[1][c] = s.secondChannelList[c] != 0;
    }
    state.segmentsRequested = s.segmentsRequested;
    state.timerDelayMs = uint16_t(s.timerDelayMs);
    state.faderController = s.faderController;
    state.clickOn = s.midiClick;
    state.playClick = s.clickAlways;
    state.clockOut = s.clockOut;
    shell().windowRectangle = {s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight};
    Preferences& f = programValues().preferences;
    f.simpleBarDisplay = s.simpleBarDisplay;
    programValues().timebase.simpleBarDisplay = s.simpleBarDisplay;
    f.actualPosition = s.actualPosition;
    f.twoBarCountIn = s.twoBarCountIn;
    f.chaseEvents = s.chaseEvents;
    f.resetOnStop = s.resetOnStop;
    f.showClock = s.showRealTimeClock;
    f.allowDoubleClicks = s.allowDoubleClicks;
    f.rememberFilePaths = s.rememberFilePaths;
    programValues().zoomLevel = s.zoomLevel;
    for (int i = 0; i < kRecentFileCount; ++i)
        shell().recentStaging[i] = s.recentFiles[i][0] ? std::string(s.recentFiles[i]) : longRecent[i];
    for (int i = 0; i < kFolderCount; ++i) shell().folders[i] = s.folders[i];
}

void saveSettings(Window* window) {
    const SequencerState& state = *programValues().state;
    Settings s = shell().settings;
    s.portAChoice = state.portAChoice;
    s.portBChoice = state.portBChoice;
    s.inputChoice = state.inputChoice;
    for (int c = 0; c < kSettingsChannels; ++c) {
        s.firstChannelList[c] = programValues().generalMidiChannels[0][c];
        s.secondChannelList[c] = programValues().generalMidiChannels[1][c];
    }
    s.segmentsRequested = state.segmentsRequested;
    s.timerDelayMs = int16_t(state.timerDelayMs);
    Rect outer = windowRect(window);
    s.windowLeft = int16_t(outer.left);
    s.windowTop = int16_t(outer.top);
    // Width and height come from the outer edges: left 100 and right 740 give width 640. All four
    // values are narrowed to int16_t.
    s.windowWidth = int16_t(outer.right - outer.left);
    s.windowHeight = int16_t(outer.bottom - outer.top);
    const Preferences& f = programValues().preferences;
    s.simpleBarDisplay = f.simpleBarDisplay;
    s.clickAlways = state.playClick;
    s.midiClick = state.clickOn;
    s.clockOut = state.clockOut;
    s.actualPosition = f.actualPosition;
    s.twoBarCountIn = f.twoBarCountIn;
    s.chaseEvents = f.chaseEvents;
    s.resetOnStop = f.resetOnStop;
    s.faderController = state.faderController;
    // A name too long for its field goes whole into the companion file, never cut.
    LongRecentFiles longRecent;
    for (int i = 0; i < kRecentFileCount; ++i) {
        // Only the first recentFileCount() slots read the menu; the remaining slots are written as
        // empty names.
        const std::string name = i < recentFileCount() ? recentFileName(window, kFirstRecentFileId + i) : "";
        // The field needs room for its ending zero, so a name fits only when it is strictly
        // shorter than kRecentNameBytes. A longer one leaves the field empty and goes whole into
        // longRecent.
        const bool fits = name.size() < size_t(kRecentNameBytes);
        copyName(s.recentFiles[i], fits ? name : "", kRecentNameBytes);
        if (!fits) longRecent[i] = name;
    }
    s.zoomLevel = int16_t(programValues().zoomLevel);
    s.showRealTimeClock = f.showClock;
    s.allowDoubleClicks = f.allowDoubleClicks;
    s.rememberFilePaths = f.rememberFilePaths;
    for (int i = 0; i < kFolderCount; ++i) copyName(s.folders[i], shell().folders[i], kFolderBytes);
    writeSettings(shell().settingsPath.c_str(), s);
    DeviceNames names = choiceNames(state);
    names.autosaveSeconds = autosaveSeconds();
    names.jackTransport = JackTransportMode(state.jackTransport.mode.load());
    names.inputHintShownFor = shell().inputHintShownFor;
    names.undoOneStep = programValues().history.oneStep;
    names.undoMegabytes = int(programValues().history.capBytes >> 20);
    writeDeviceNames(deviceNamesPath(shell().settingsPath), names, longRecent);
}
