#include "app/shutdown.h"

#include <atomic>
#include <cstdlib>

#include "app/library_messages.h"
#include "app/settings_binding.h"
#include "app/shell_state.h"
#include "app/song_commands.h"
#include "app/startup.h"
#include "autosave/autosave.h"
#include "state/engine_lock.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/main_buttons.h"
#include "drawing/screen_fonts.h"
#include "editors/track_list/track_list_clicks.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/system_texts.h"

void closeRequest(Window* window) {
    // Under a session the song goes to the session's folder: nothing to ask.
    if (!shell().sessionSong.empty()) {
        if (!saveSongCommand(window)) return;
        stopForClose();
        destroyWindow(window);
        return;
    }
    int answer = messageBox(window, kCloseQuestion, kProgramTitle, kMbYesNoCancel | kMbIconQuestion);
    if (answer == kIdCancel) return;
    if (answer == kIdYes && !saveSongCommand(window)) return;
    stopForClose();
    saveSettings(window);
    destroyWindow(window);
}

void terminateRequest(Window* window) {
    stopForClose();
    saveSettings(window);
    keepSongForRecovery();
    // A box still open runs a loop of its own that the window cannot be taken down under:
    // the library still closes, writing the connections, and the program ends here.
    if (modalOpen()) {
        shutdownRelease();
        std::_Exit(0);
    }
    destroyWindow(window);
}

void shutdownRelease() {
    if (shell().engineStarted) {
        unhookLibraryMessages(*programValues().state);
        stopEngine();
        shell().engineStarted = false;
    }
    for (std::string& folder : shell().folders) folder.clear();
}

void destroyProgramWindow(Window* window) {
    removeOwnRecoveryFile();
    closeHelp();
    destroyMainButtons();
    destroyScreenFonts(homeView().panels.fonts);
    destroyQuantizeMenu();
    destroyPopupMenu(shell().gmMenu);
    shell().gmMenu = nullptr;
    shutdownRelease();
    killTimer(window, kMainTimerId);
    shell().window = nullptr;
    postQuitMessage(0);
}
