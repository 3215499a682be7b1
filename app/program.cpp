/*
 * Brings the program up to a shown main window, then runs its message loop. startProgram registers
 * the menu and claims the single instance. It points the settings, recovery and remembered folders
 * at the current directory, starts the engine with settings loaded, then creates the window and
 * its main timer. Any failure shows a message and returns null; once the engine has started, it
 * also releases through shutdownRelease.
 */
#include "app/program.h"

#include <cstdio>
#include <filesystem>

#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/settings_binding.h"
#include "app/shell_state.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "autosave/autosave.h"
#include "mixer/mixer_values.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

constexpr int kDoubleClickMs = 250;

std::string currentDirectory() {
    std::error_code ignored;
    // An unreadable current directory gives an empty string instead of an exception.
    return std::filesystem::current_path(ignored).string();
}

std::string inDirectory(const std::string& directory, const char* name) {
    return (std::filesystem::path(directory) / name).string();
}

}  // namespace

Window* startProgram(const std::string& commandLine) {
    shell().fileToOpen = commandLine;
    addMainMenu();
    WindowClass windowClass{kProgramTitle, WNDPROC, "TAVELO", "MAIN_MENU", true};
    // A second copy stops here, before the engine or any window exists.
    if (!claimSingleInstance(kInstanceName)) {
        messageBox(nullptr, kAlreadyRunningMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return nullptr;
    }
    // Joining a session replaces the command-line song with the session's song.
    if (joinSession()) shell().fileToOpen = shell().sessionSong;
    std::string here = currentDirectory();
    shell().settingsPath = inDirectory(here, "TAVELO.SET");
    setRecoveryFolder(here);
    shell().screen = screenSize();
    shell().windowRectangle = {0, 0, shell().screen.width, shell().screen.height};
    for (std::string& folder : shell().folders) folder = here;

    EngineStart start = startEngine([](SequencerState& state) {
        loadSettings(state);
        // snprintf cuts the session client id to fit the state's clientName buffer.
        std::snprintf(state.clientName, sizeof state.clientName, "%s", sessionClientId().c_str());
    });
    programValues().state = start.state;
    shell().engineStarted = true;
    if (start.error != 0) {
        messageBox(nullptr, libraryErrorText(start.error), kProgramTitle, kMbOk | kMbIconExclamation);
        shutdownRelease();
        return nullptr;
    }
    resetMixer(*start.state, programValues().values.mixerSnapshots);

    Window* window = createMainWindow(windowClass);
    // In a session the manager saves first and its terminate ends the program at once.
    if (shell().sessionSong.empty()) deliverTerminateSignals(window);
    shell().recentStaging = {};
    shell().helpPath = "help/index.html";
    // Retry asks again until the timer is set; any other answer abandons start-up.
    while (!setTimer(window, kMainTimerId, kMainTimerMs)) {
        if (messageBox(nullptr, kTooManyTimersMessage, kProgramTitle, kMbRetryCancel | kMbIconExclamation) != kIdRetry) {
            shutdownRelease();
            return nullptr;
        }
    }
    showWindow(window);
    setDoubleClickTime(kDoubleClickMs);
    setAccelerators(window, "TAVELO");
    return window;
}

int runProgram(const std::string& commandLine) {
    // Abandoned start-up exits with 0.
    if (!startProgram(commandLine)) return 0;
    return runMessageLoop();
}
