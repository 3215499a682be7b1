#pragma once
#include <cstdint>

// The settings file "TAVELO.SET": device choices, memory request, timer period, window
// rectangle, preferences, zoom level, recent files and remembered folders. The program
// fills a Settings from its state before writing and applies it after reading.

constexpr const char* kSettingsFileName = "TAVELO.SET";
constexpr uint32_t kSettingsSignature = 0x00C26B9E;  // the bytes 9E 6B C2 00
constexpr int kRecentFileCount = 8;
constexpr int kRecentNameBytes = 90;  // the terminating 0 included
constexpr int kFolderCount = 4;
constexpr int kFolderBytes = 160;
constexpr int kSettingsChannels = 16;
constexpr int16_t kMinTimerDelayMs = 1;  // the engine's timer period
constexpr int16_t kMaxTimerDelayMs = 20;

enum RememberedFolder { kSongLoadFolder, kMidiLoadFolder, kSongSaveFolder, kMidiSaveFolder };

struct Settings {
    int16_t portAChoice;  // index in the device list, 0 = "No device"
    int16_t portBChoice;
    int16_t inputChoice;
    int16_t segmentsRequested;
    int16_t firstChannelList[kSettingsChannels];  // 0 or 1 per channel
    int16_t secondChannelList[kSettingsChannels];
    int16_t timerDelayMs;
    int16_t windowLeft;
    int16_t windowTop;
    int16_t windowWidth;
    int16_t windowHeight;
    uint8_t simpleBarDisplay;
    uint8_t clickAlways;
    uint8_t midiClick;
    uint8_t clockOut;
    uint8_t actualPosition;
    uint8_t twoBarCountIn;
    uint8_t chaseEvents;
    uint8_t resetOnStop;
    uint8_t faderController;
    char recentFiles[kRecentFileCount][kRecentNameBytes];  // newest first; "" = empty place
    int16_t zoomLevel;  // -1 = not chosen yet, 0 to 5
    uint8_t showRealTimeClock;
    uint8_t allowDoubleClicks;
    uint8_t rememberFilePaths;
    char folders[kFolderCount][kFolderBytes];  // indexed by RememberedFolder
};

// The settings when there is no valid file.
Settings defaultSettings(int screenWidth, int screenHeight, const char* currentFolder);

// Reads the file over settings. A missing or foreign file leaves every value; a file that
// ends early leaves the values after its end; values out of their range keep theirs.
// Names longer than their place are cut, the rest skipped up to the terminating 0.
void readSettings(const char* path, Settings& settings);
// Replaces the file; false when it could not be written (the program does not report it).
bool writeSettings(const char* path, const Settings& settings);
