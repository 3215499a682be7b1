#include "app/shutdown.h"

#include <atomic>

#include "app/library_messages.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/settings_binding.h"
#include "app/song_commands.h"
#include "app/startup.h"
#include "app/transport_binding.h"
#include "driver/state/engine_lock.h"
#include "editors/screen_fonts.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

void closeRequest(Window* window) {
    int answer = messageBox(window, kCloseQuestion, kProgramTitle, kMbYesNoCancel | kMbIconQuestion);
    if (answer == kIdCancel) return;
    if (answer == kIdYes && !saveSongCommand(window)) return;
    stopForClose();
    saveSettings(window);
    destroyWindow(window);
}

void shutdownRelease() {
    ProgramState& p = program();
    if (p.engineStarted) {
        unhookLibraryMessages(*p.state);
        stopEngine();
        p.engineStarted = false;
    }
    for (std::string& folder : p.folders) folder.clear();
}

void destroyProgramWindow(Window* window) {
    ProgramState& p = program();
    closeHelp();
    destroyMainButtons(window);
    destroyScreenFonts(p.panels.fonts);
    destroyPopupMenu(p.quantMenu);
    destroyPopupMenu(p.gmMenu);
    p.quantMenu = p.gmMenu = nullptr;
    p.fileBuffer.clear();
    p.fileBuffer.shrink_to_fit();
    shutdownRelease();
    killTimer(window, kMainTimerId);
    p.window = nullptr;
    postQuitMessage(0);
}
