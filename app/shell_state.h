#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "files/settings_file.h"
#include "platform/ui/geometry.h"

struct Window;
struct PopupMenu;

constexpr int kRecentFileMax = kRecentFileCount;
constexpr int kMainTimerId = 1;
constexpr int kMainTimerMs = 10;
// The session manager is heard on a timer of its own: timer 1 waits while its own message
// boxes are open.
constexpr int kSessionTimerId = 2;
constexpr int kSessionTimerMs = 20;

// What the shell keeps between messages: the window, files and folders, the settings as
// read, the screen and the start-up bookkeeping.
struct ShellState {
    Window* window = nullptr;
    std::string fileToOpen;
    std::string songName = "UNTITLED.SNG";
    std::string settingsPath;
    std::string helpPath;
    std::string sessionSong;   // under a session manager: the instance's song file, else ""
    std::string sessionTitle;  // and the name the session manager shows for it
    std::array<std::string, kFolderCount> folders;  // indexed by RememberedFolder
    Settings settings{};                             // as read; the channel lists live here
    std::array<std::string, kRecentFileMax> recentStaging;
    Size screen{640, 480};
    Rect windowRectangle{0, 0, 640, 480};  // left, top, width, height
    bool timerBusy = false;
    bool firstTick = true;
    bool aboutSelfClosing = true;
    bool engineStarted = false;
    int recentCount = 0;
    int paintCount = 0;  // paint messages handled, for the start-up measurement
    int shownZoomLevel = 0;  // the level laid out: the chosen one, or a smaller one that fits
    bool fitPending = false;  // the window changed size while an editor kept its layout
    PopupMenu* gmMenu = nullptr;
    std::optional<std::string> inputHintShownFor;  // kept in the device names file
};

ShellState& shell();
// Back to the state at program start, with the shared values and the panels' own (tests
// run the program more than once).
void resetProgramState();
