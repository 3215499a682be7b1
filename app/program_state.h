#pragma once
#include <array>
#include <string>

#include "dialogs/click_rule.h"
#include "driver/state/sequencer_state.h"
#include "editors/main_panels.h"
#include "files/settings_file.h"
#include "files/song_values.h"
#include "song/undo_copy.h"
#include "platform/ui/geometry.h"
#include "song/system_texts.h"
#include "song/timebase.h"
#include "transport/quantize.h"

struct Window;
struct PushButton;
struct PopupMenu;

constexpr int kRecentFileMax = kRecentFileCount;
constexpr int kFileBufferBytes = 8202;

enum class View { home, editor, mixer };

// Preference flags kept by the program (the others live in SequencerState).
struct Preferences {
    bool simpleBarDisplay = false;
    bool actualPosition = false;
    bool twoBarCountIn = false;
    bool chaseEvents = false;
    bool resetOnStop = false;
    bool showClock = false;
    bool allowDoubleClicks = true;
    bool rememberFilePaths = true;
};

// Everything the main window keeps between messages.
struct ProgramState {
    SequencerState* state = nullptr;
    Window* window = nullptr;
    std::string fileToOpen;
    std::string songName = "UNTITLED.SNG";
    std::string settingsPath;
    std::string helpPath;
    std::array<std::string, kFolderCount> folders;  // indexed by RememberedFolder
    Settings settings{};                             // as read; the channel lists live here
    std::array<std::string, kRecentFileMax> recentStaging;
    bool stagingAllocated = false;
    std::string fileBuffer;
    Size screen{640, 480};
    Rect windowRectangle{0, 0, 640, 480};  // left, top, width, height
    int zoomLevel = -1;                    // not chosen yet
    Preferences preferences;
    View view = View::home;
    int firstVisibleTrack = 0;
    int quantizeMenuTrack = 0;
    ClickState click{};
    bool timerBusy = false;
    bool firstTick = true;
    bool aboutSelfClosing = true;
    bool engineStarted = false;
    bool soloOn = false;
    int recentCount = 0;
    int paintCount = 0;  // paint messages handled, for the start-up measurement
    TimebaseSettings timebase;
    SongProgramValues values;
    UndoCopy undo;  // the track the "Undo" button brings back
    QuantizeMethod quantizeMethod = QuantizeMethod::tight;
    MainPanels panels;
    PushButton* buttons[9] = {};
    PopupMenu* quantMenu = nullptr;
    PopupMenu* gmMenu = nullptr;
};

ProgramState& program();
// The quantize settings in force; the song carries the strength and the swing.
inline QuantizeSettings quantizeSettings(const ProgramState& p) {
    return {p.quantizeMethod, p.values.quantizeStrength, p.values.swingFactor};
}
// Back to the values at program start (tests run the program more than once).
void resetProgramState();
