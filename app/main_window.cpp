#include "app/main_window.h"

#include <algorithm>

#include "app/about_box.h"
#include "app/autosave.h"
#include "app/commands.h"
#include "app/library_messages.h"
#include "app/recent_files.h"
#include "app/session.h"
#include "app/shell_state.h"
#include "app/shutdown.h"
#include "app/song_commands.h"
#include "app/window_layout.h"
#include "app/window_size.h"
#include "driver/state/sequencer_state.h"
#include "driver/midi_input_acknowledge.h"
#include "editors/arrangement/arrangement_clicks.h"
#include "editors/arrangement/arrangement_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/grid/grid_editor.h"
#include "editors/step_input/step_input.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/lower_panel_clicks.h"
#include "editors/lower_panel/main_buttons.h"
#include "editors/lower_panel/transport_buttons.h"
#include "editors/main_panels.h"
#include "editors/track_list/track_list.h"
#include "editors/track_list/track_list_clicks.h"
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
#include "transport/setup/midi_setup_dialog.h"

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

// Whether a single click on the point waits for a possible double click.
bool isTypedEntryField(Point point) {
    return isLowerPanelTypedEntry(point) || isTrackListTypedEntry(point) || isArrangementTypedEntry(point);
}

// A click goes to the panel under the point. A recording started from the lower panel may
// switch "Reset On Stop" and the click.
void clickAtPoint(Window* window, Point point, int buttonCode) {
    if (lowerPanelClick(window, point, buttonCode)) {
        if (fieldAt(point) == kSongPositionField) followSongPosition(window);
        return setPreferenceChecks(window);
    }
    if (mixerClick(window, point, buttonCode)) return;
    if (gridClick(window, point, buttonCode)) return;
    if (eventListClick(window, point, buttonCode)) return;
    if (arrangementClick(window, point, buttonCode)) return;
    clickTrackList(window, point, buttonCode);
}

// Names (arrangement entry, track, pattern) take a double click even when double clicks
// are off; typed entries only when they are on.
void doubleClickAtPoint(Window* window, Point point) {
    if (mixerDoubleClick(window, point, programValues().preferences.allowDoubleClicks)) return;
    if (arrangementDoubleClick(window, point)) return;
    const ProgramValues& shared = programValues();
    if (shared.preferences.allowDoubleClicks && gridDoubleClick(window, point)) return;
    if (shared.preferences.allowDoubleClicks && eventListDoubleClick(window, point)) return;
    const bool typedEntries = shared.preferences.allowDoubleClicks;
    if (shared.view == View::home && doubleClickTrackList(window, point, typedEntries)) return;
    // The lower panel stays in sight beside an editor or the mixer and keeps its typed entry.
    if (typedEntries) lowerPanelDoubleClick(window, point);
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
    if (recoveryWanted(window, startupSongPath(shell().fileToOpen)) && restoreRecoveredSong(window, recoveryPath()))
        recoveryRestored();
    // The session manager's save may come as soon as the session's song is loaded.
    if (!shell().sessionSong.empty()) setTimer(window, kSessionTimerId, kSessionTimerMs);
}

void handlePaint(Window* window) {
    Canvas* canvas = beginPaint(window);
    paintMainPanels(canvas, homeView().panels);
    resetTrackListView();
    if (programValues().view == View::editor) {
        paintOpenEventList(canvas);
        paintOpenGrid(canvas);
    } else if (programValues().view == View::home) {
        drawTrackList(canvas, homeView().panels, homeView().firstVisibleTrack);
        drawArrangementList(canvas, homeView().panels, homeView().firstVisibleTrack);
    }
    endPaint(window, canvas);
    ++shell().paintCount;
}

void handleVerticalScroll(Window* window, ScrollRequest request, int thumb) {
    if (programValues().view != View::home) return;
    int target = homeView().firstVisibleTrack;
    switch (request) {
        case ScrollRequest::LineUp: target -= 1; break;
        case ScrollRequest::LineDown: target += 1; break;
        case ScrollRequest::PageUp: target -= 8; break;
        case ScrollRequest::PageDown: target += 8; break;
        case ScrollRequest::Top: target = 0; break;
        case ScrollRequest::Bottom: target = kLastFirstVisibleTrack; break;
        case ScrollRequest::ThumbPosition:
        case ScrollRequest::ThumbTrack: target = thumb; break;
        case ScrollRequest::EndScroll: return;
    }
    target = std::clamp(target, 0, kLastFirstVisibleTrack);
    if (target == scrollPosition(window)) return;
    scrollTrackList(window, target);
}

void handleTimer(Window* window) {
    if (shell().firstTick) {
        shell().firstTick = false;
        showAboutBox(window);
        if (programValues().state->deviceMissing.load()) {
            const SequencerState& state = *programValues().state;
            const bool inputOnly = onlyInputMissing(state);
            messageBox(window, inputOnly ? inputHint(state) : setupHint(state), kProgramTitle,
                       kMbOk | (inputOnly ? kMbIconInformation : kMbIconExclamation));
        }
    }
    giveBackReturnedInputBuffers(*programValues().state);
    if (shell().fitPending && programValues().view != View::editor) fitZoomToWindow(window);
    if (shell().timerBusy) return;
    shell().timerBusy = true;
    transportTick(window);
    Point pointer = cursorPosition(window);
    const View view = programValues().view;
    const bool typedEntry = view == View::home    ? isTypedEntryField(pointer)
                            : view == View::mixer ? isMixerTypedEntry(pointer) || isLowerPanelTypedEntry(pointer)
                                                  : eventListTypedEntry(pointer) || gridTypedEntry(pointer) ||
                                                        isLowerPanelTypedEntry(pointer);
    bool delay = programValues().preferences.allowDoubleClicks && typedEntry;
    int code = clickDue(homeView().click, systemMs(), delay);
    if (code != 0) clickAtPoint(window, pointer, code);
    mixerTick(window);
    // The lower panel stays in sight beside the mixer and the editors.
    if (!modalOpen()) {
        Canvas* canvas = windowCanvas(window);
        refreshLiveDisplays(canvas, homeView().panels);
        if (programValues().view == View::home) {
            refreshTrackMeters(canvas, homeView().panels, homeView().firstVisibleTrack);
            refreshArrangementList(canvas, homeView().panels, homeView().firstVisibleTrack);
        }
        releaseCanvas(canvas);
    }
    if (!modalOpen()) stepInputTick(window);
    if (!modalOpen()) eventListTimerTick(window);
    if (!modalOpen()) gridTimerTick(window);
    if (!modalOpen()) autosaveTick();
    shell().timerBusy = false;
}

void handleKey(Window* window, int key) {
    const int modifiers = keyModifiers();
    // The transport keys are not the event list's: only its arrows are.
    if (programValues().view == View::editor) {
        if (!gridKey(window, key, modifiers) && modifiers == 0) eventListKey(window, key);
        return;
    }
    if (transportKey(window, key, modifiers)) return setPreferenceChecks(window);
    if (modifiers == 0 && key == 'C') return dispatchCommand(window, kCycleButton);
    if (modifiers == 0 && key == 'P') return dispatchCommand(window, kPunchButton);
    if (modifiers == 0 && key == 'J') return dispatchCommand(window, kMixerButton);
    if (modifiers == 0 && mixerKey(window, key)) return;
    if (programValues().view != View::home || (modifiers & kModShift)) return;
    if (key == kKeyDown) nextTrack(window);
    if (key == kKeyUp) previousTrack(window);
}

}  // namespace

intptr_t WNDPROC(Window* window, Message message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case Message::Create: handleCreate(window); return 0;
        case Message::Destroy: destroyProgramWindow(window); return 0;
        case Message::Close: closeRequest(window); return 0;
        case Message::Paint: handlePaint(window); return 0;
        case Message::SystemColorChange: invalidate(window); return 0;
        case Message::FrameMouseMove:
            releaseButton(homeView().click, kLeftButton);
            releaseButton(homeView().click, kRightButton);
            return 0;
        case Message::KeyDown: handleKey(window, static_cast<int>(wParam)); return 0;
        case Message::Command: dispatchCommand(window, static_cast<int>(wParam)); return 0;
        case Message::Timer:
            if (wParam == kMainTimerId) handleTimer(window);
            if (wParam == kSessionTimerId) sessionTick(window);
            return 0;
        case Message::VerticalScroll:
            handleVerticalScroll(window, static_cast<ScrollRequest>(wParam), static_cast<int>(lParam));
            return 0;
        case Message::MenuSelect: return 0;
        case Message::MouseMove: gridMouseMove(window, unpackPoint(lParam)); return 0;
        case Message::LeftButtonDown: pressButton(homeView().click, kLeftButton, systemMs()); return 0;
        case Message::LeftButtonUp: releaseButton(homeView().click, kLeftButton); return 0;
        case Message::LeftDoubleClick:
            homeView().click = ClickState{};
            doubleClickAtPoint(window, unpackPoint(lParam));
            return 0;
        case Message::RightButtonDown: pressButton(homeView().click, kRightButton, systemMs()); return 0;
        case Message::RightButtonUp: releaseButton(homeView().click, kRightButton); return 0;
        case Message::InputBufferDone:
            // An index out of range stays out of range, and the library ignores it.
            acknowledgeInputBuffer(*programValues().state, int(std::min<uintptr_t>(wParam, kInputBufferCount)));
            return 0;
        case Message::LocateRequest: locateFromEngine(static_cast<uint32_t>(lParam)); return 0;
        case Message::Size: fitZoomToWindow(window); return 0;
    }
    return 0;
}
