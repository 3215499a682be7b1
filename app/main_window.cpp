#include "app/main_window.h"

#include <algorithm>

#include "app/about_box.h"
#include "app/commands.h"
#include "app/library_messages.h"
#include "app/panel_list.h"
#include "app/recent_files.h"
#include "app/session.h"
#include "app/shell_state.h"
#include "app/shutdown.h"
#include "app/song_commands.h"
#include "app/window_layout.h"
#include "app/window_size.h"
#include "autosave/autosave.h"
#include "autosave/song_changes.h"
#include "state/sequencer_state.h"
#include "driver/midi_input_acknowledge.h"
#include "editors/event_list/event_list_commands.h"
#include "dialogs/dialog_environment.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/lower_panel_hooks.h"
#include "editors/lower_panel/main_buttons.h"
#include "drawing/main_panels.h"
#include "editors/track_list/track_list_clicks.h"
#include "editors/track_list/track_list_columns.h"
#include "files/device_names_file.h"
#include "editors/undo_history/undo_command.h"
#include "mixer/mixer_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/name_tables.h"
#include "song/system_texts.h"
#include "setup/midi_setup_dialog.h"

namespace {

constexpr const char* kMidiInputHint =
    "No MIDI input is open: the song plays, but notes from a MIDI keyboard are not recorded.\n"
    "Choose MIDI Setup from the Options menu to choose an input.";

// The library counts a missing input as a missing device; when the outputs play, the hint
// speaks of the input alone.
bool onlyInputMissing(const SequencerState& state) {
    const bool playing =
        state.midiOutA.load() != 0 || (state.portAChoice < 1 && !state.portAName[0] && state.midiOutB.load() != 0);
    return playing && state.midiIn.load() == 0;
}

std::string inputHint(const SequencerState& state) {
    const char* reason = state.openFailure[2];
    return reason[0] ? std::string(kMidiInputHint) + "\n\nThe MIDI input did not open. " + reason : kMidiInputHint;
}

// The notice of a missing input comes once per input choice; an input that failed to open
// is reported every time.
bool inputHintDue(const SequencerState& state) {
    if (state.openFailure[2][0]) return true;
    const std::string choice = choiceNames(state).input;
    if (shell().inputHintShownFor == choice) return false;
    shell().inputHintShownFor = choice;
    return true;
}

// Every message that may change the song first records what changed before it (made
// outside any message of its own) under this name, then what it changed itself.
constexpr const char* kEarlierChanges = "Edit";
// The panel that took the last click names what the mouse changed until its button is up.
const char* clickedPanel = kEarlierChanges;

const char* panelName(const PanelHooks* hooks) { return hooks ? hooks->name : kEarlierChanges; }

// Not once the message closed the window.
void noteChanges(Window* window, std::string_view name) {
    if (shell().window) noteSongChanges(window, name);
}

// Each device the library found gone since the last look, named once.
std::string lostDevicesText(uint8_t lost) {
    constexpr const char* kPortNames[] = {"port A", "port B", "the MIDI input"};
    std::string text;
    for (int i = 0; i < 3; ++i)
        if (lost & (1u << i)) text += std::string("The device of ") + kPortNames[i] + " went away while in use.\n";
    return text + "It is opened again by itself as soon as it is back.";
}

// A click on the lower panel: one on the song position makes the open list follow the song
// again, and a recording started there may switch "Reset On Stop" and the click.
void clickAtPoint(Window* window, Point point, int buttonCode) {
    noteChanges(window, kEarlierChanges);
    const PanelHooks* taker = offerClick(window, point, buttonCode);
    clickedPanel = panelName(taker);
    noteChanges(window, clickedPanel);
    if (taker != &kLowerPanelHooks) return;
    if (fieldAt(point) == kSongPositionField) followSongPosition(window);
    setPreferenceChecks(window);
}

void handleKey(Window* window, int key) {
    noteChanges(window, kEarlierChanges);
    const PanelHooks* taker = offerKey(window, key, keyModifiers());
    noteChanges(window, panelName(taker));
    if (taker == &kLowerPanelHooks) setPreferenceChecks(window);
}

void buttonUp(Window* window, int button) {
    releaseButton(homeView().click, button);
    noteChanges(window, clickedPanel);
}

// The timer's single click, held back while it may still become a double click, goes to the
// panel under the pointer; the live displays are drawn on one canvas.
void shellTimerStep(Window* window, ShellStep step) {
    switch (step) {
        case ShellStep::dueClick: {
            const Point pointer = cursorPosition(window);
            const bool delay = programValues().preferences.allowDoubleClicks && typedEntryAt(pointer);
            const int code = clickDue(homeView().click, systemMs(), delay);
            if (code != 0) clickAtPoint(window, pointer, code);
            return;
        }
        case ShellStep::liveDisplays: {
            if (modalOpen()) return;
            Canvas* canvas = windowCanvas(window);
            refreshPanels(canvas);
            releaseCanvas(canvas);
            return;
        }
        case ShellStep::autosave:
            if (!modalOpen()) autosaveTick(window);
            return;
    }
}

// Shows the largest zoom level up to the chosen one that fits the window as it is now, in
// the middle of it.
void fitZoomToWindow(Window* window) {
    // An open editor keeps its layout; the fit follows when it is closed.
    if (programValues().view == View::editor) {
        shell().fitPending = true;
        return;
    }
    shell().fitPending = false;
    const Size room = clientArea(window);
    if (room.width <= 0 || room.height <= 0) return;
    const int level = fittingZoomLevel(programValues().zoomLevel, room, windowFontMetrics());
    if (level == shell().shownZoomLevel) return centrePanels(window);
    destroyMainButtons();
    shell().shownZoomLevel = level;
    layoutPanels(window);
    relayoutMixer(window);
    greyUnavailableButtons();
    invalidate(window);
}

void handleCreate(Window* window) {
    shell().window = window;
    bindTransport(programValues().state, window);
    // The library keeps only a marker that the window exists; it posts through the program.
    programValues().state->mainWindow = 1;
    programValues().state->instance = 1;
    hookLibraryMessages(*programValues().state, window);
    for (int i = kRecentFileMax - 1; i >= 0; --i) {
        if (!shell().recentStaging[i].empty()) addRecentFile(window, shell().recentStaging[i]);
    }
    layoutWindow(window);
    greyUnavailableButtons();
    loadQuantizeMenu();
    setShowTrack(showTrackInList);
    shell().gmMenu = loadPopupMenu("GM_MENU");
    for (int program = 0; program < 128; ++program) {
        const char* name = generalMidiProgramName(program);
        if (name && shell().gmMenu) setPopupItemText(shell().gmMenu, 101 + program, name);
    }
    setScrollRange(window, 0, kLastFirstVisibleTrack);
    setScrollPosition(window, 0);
    setPreferenceChecks(window);
    greyUnavailableCommands(window);
    loadStartupSong(window, shell().fileToOpen);
    songCountsAsSaved();
    if (recoveryWanted(window) && restoreRecoveredSong(window, recoveryPath()))
        recoveryRestored();
    // The session manager's save may come as soon as the session's song is loaded.
    if (sessionListening()) setTimer(window, kSessionTimerId, kSessionTimerMs);
}

void handlePaint(Window* window) {
    Canvas* canvas = beginPaint(window);
    drawMainTree(canvas, homeView().panels);
    paintPanels(canvas);
    endPaint(window, canvas);
    ++shell().paintCount;
}

void handleTimer(Window* window) {
    if (shell().firstTick) {
        shell().firstTick = false;
        showAboutBox(window);
        if (programValues().state->deviceMissing.load()) {
            const SequencerState& state = *programValues().state;
            const bool inputOnly = onlyInputMissing(state);
            if (!inputOnly || inputHintDue(state))
                messageBox(window, inputOnly ? inputHint(state) : setupHint(state), kProgramTitle,
                           kMbOk | (inputOnly ? kMbIconInformation : kMbIconExclamation));
        }
    }
    if (const uint8_t lost = programValues().state->devicesLost.exchange(0))
        messageBox(window, lostDevicesText(lost), kProgramTitle, kMbOk | kMbIconExclamation);
    giveBackReturnedInputBuffers(*programValues().state);
    if (shell().fitPending && programValues().view != View::editor) fitZoomToWindow(window);
    if (shell().timerBusy) return;
    shell().timerBusy = true;
    offerTick(window, shellTimerStep);
    shell().timerBusy = false;
}

}  // namespace

intptr_t WNDPROC(Window* window, Message message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case Message::Create: handleCreate(window); return 0;
        case Message::Destroy: destroyProgramWindow(window); return 0;
        case Message::Close: closeRequest(window); return 0;
        case Message::Terminate: terminateRequest(window); return 0;
        case Message::Paint: handlePaint(window); return 0;
        case Message::SystemColorChange: invalidate(window); return 0;
        case Message::FrameMouseMove:
            releaseButton(homeView().click, kLeftButton);
            releaseButton(homeView().click, kRightButton);
            return 0;
        case Message::KeyDown: handleKey(window, static_cast<int>(wParam)); return 0;
        case Message::Command:
            noteChanges(window, kEarlierChanges);
            dispatchCommand(window, static_cast<int>(wParam));
            if (shell().window) noteSongChanges(window, commandStepName(window, static_cast<int>(wParam)));
            return 0;
        case Message::Timer:
            if (wParam == kMainTimerId) handleTimer(window);
            if (wParam == kSessionTimerId) sessionTick(window);
            return 0;
        case Message::VerticalScroll:
            offerVerticalScroll(window, static_cast<ScrollRequest>(wParam), static_cast<int>(lParam));
            return 0;
        case Message::MenuSelect: return 0;
        case Message::MouseMove: offerMouseMove(window, unpackPoint(lParam)); return 0;
        case Message::LeftButtonDown: pressButton(homeView().click, kLeftButton, systemMs()); return 0;
        case Message::LeftButtonUp: buttonUp(window, kLeftButton); return 0;
        case Message::LeftDoubleClick:
            homeView().click = ClickState{};
            noteChanges(window, kEarlierChanges);
            noteChanges(window, panelName(offerDoubleClick(window, unpackPoint(lParam))));
            return 0;
        case Message::RightButtonDown: pressButton(homeView().click, kRightButton, systemMs()); return 0;
        case Message::RightButtonUp: buttonUp(window, kRightButton); return 0;
        case Message::InputBufferDone:
            // An index out of range stays out of range, and the library ignores it.
            acknowledgeInputBuffer(*programValues().state, int(std::min<uintptr_t>(wParam, kInputBufferCount)));
            return 0;
        case Message::LocateRequest: locateFromEngine(static_cast<uint32_t>(lParam)); return 0;
        case Message::Size: fitZoomToWindow(window); return 0;
    }
    return 0;
}
