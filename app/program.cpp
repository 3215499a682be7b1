#include "app/program.h"

#include <filesystem>

#include "app/main_window.h"
#include "app/program_state.h"
#include "app/settings_binding.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace {

constexpr int kDoubleClickMs = 250;

std::string currentDirectory() {
    std::error_code ignored;
    return std::filesystem::current_path(ignored).string();
}

std::string inDirectory(const std::string& directory, const char* name) {
    return (std::filesystem::path(directory) / name).string();
}

}  // namespace

Window* startProgram(const std::string& commandLine) {
    ProgramState& p = program();
    p.fileToOpen = commandLine;
    WindowClass windowClass{kProgramTitle, WNDPROC, "TAVELO", "MAIN_MENU", true};
    if (!claimSingleInstance(kInstanceName)) {
        messageBox(nullptr, kAlreadyRunningMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return nullptr;
    }
    p.fileBuffer.assign(kFileBufferBytes, '\0');
    std::string here = currentDirectory();
    p.settingsPath = inDirectory(here, "TAVELO.SET");
    p.stagingAllocated = true;
    p.screen = screenSize();
    p.windowRectangle = {0, 0, p.screen.width, p.screen.height};
    for (std::string& folder : p.folders) folder = here;

    EngineStart start = startEngine(loadSettings);
    p.state = start.state;
    p.engineStarted = true;
    if (start.error != 0) {
        messageBox(nullptr, libraryErrorText(start.error), kProgramTitle, kMbOk | kMbIconExclamation);
        shutdownRelease();
        return nullptr;
    }

    Window* window = createMainWindow(windowClass);
    p.recentStaging = {};
    p.stagingAllocated = false;
    p.helpPath = "help/index.html";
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
    if (!startProgram(commandLine)) return 0;
    return runMessageLoop();
}
