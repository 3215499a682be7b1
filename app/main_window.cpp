#include "app/main_window.h"

#include <algorithm>

#include "app/about_box.h"
#include "app/arrangement_list.h"
#include "app/commands.h"
#include "app/library_messages.h"
#include "app/lower_panel_clicks.h"
#include "app/program_state.h"
#include "app/recent_files.h"
#include "app/shutdown.h"
#include "app/song_commands.h"
#include "app/transport_binding.h"
#include "app/track_list_clicks.h"
#include "app/window_size.h"
#include "driver/midi_input_acknowledge.h"
#include "editors/main_panels.h"
#include "editors/track_list.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "song/name_tables.h"

namespace {

constexpr const char* kMidiSetupHint = "Choose MIDI Setup from the Options menu to set up your MIDI interface!";

void createMainButtons(Window* window) {
    ProgramState& p = program();
    ButtonPlace places[kMainButtonCount];
    mainButtonPlaces(p.panels.units, p.preferences.showClock, places);
    for (int i = 0; i < kMainButtonCount; ++i) {
        p.buttons[i] = createPushButton(window, places[i].id, places[i].text, places[i].x, places[i].y,
                                        places[i].width, places[i].height);
        setButtonFont(p.buttons[i], p.panels.fonts.font[kSmallFont]);
    }
}

void handleCreate(Window* window) {
    ProgramState& p = program();
    p.window = window;
    bindTransport(p.state);
    // The library keeps only a marker that the window exists; it posts through the program.
    p.state->mainWindow = 1;
    p.state->instance = 1;
    hookLibraryMessages(*p.state, window);
    for (int i = kRecentFileMax - 1; i >= 0; --i) {
        if (!p.recentStaging[i].empty()) addRecentFile(window, p.recentStaging[i]);
    }
    layoutWindow(window);
    p.quantMenu = loadPopupMenu("QUANT_MENU");
    p.gmMenu = loadPopupMenu("GM_MENU");
    for (int program = 0; program < 128; ++program) {
        const char* name = generalMidiProgramName(program);
        if (name && p.gmMenu) setPopupItemText(p.gmMenu, 101 + program, name);
    }
    setScrollRange(window, 0, kLastFirstVisibleTrack);
    setScrollPosition(window, 0);
    setPreferenceChecks(window);
    greyUnavailableCommands(window);
    loadStartupSong(window, p.fileToOpen);
}

void handlePaint(Window* window) {
    Canvas* canvas = beginPaint(window);
    paintMainPanels(canvas, program().panels);
    resetTrackListView();
    drawTrackList(canvas, program().panels, program().firstVisibleTrack);
    drawArrangementList(canvas, program().panels, program().firstVisibleTrack);
    endPaint(window, canvas);
    ++program().paintCount;
}

void handleVerticalScroll(Window* window, ScrollRequest request, int thumb) {
    ProgramState& p = program();
    if (p.view != View::home) return;
    int target = p.firstVisibleTrack;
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
    ProgramState& p = program();
    if (p.firstTick) {
        p.firstTick = false;
        showAboutBox(window);
        if (p.state->deviceMissing) {
            messageBox(window, kMidiSetupHint, kProgramTitle, kMbOk | kMbIconExclamation);
        }
    }
    giveBackReturnedInputBuffers(*p.state);
    if (p.timerBusy) return;
    p.timerBusy = true;
    transportTick(window);
    Point pointer = cursorPosition(window);
    bool delay = p.preferences.allowDoubleClicks && p.view == View::home && isTypedEntryField(pointer);
    int code = clickDue(p.click, systemMs(), delay);
    if (code != 0) clickAtPoint(window, pointer, code);
    if (!modalOpen() && p.view == View::home) {
        Canvas* canvas = windowCanvas(window);
        refreshLiveDisplays(canvas, p.panels);
        refreshTrackMeters(canvas, p.panels, p.firstVisibleTrack);
        refreshArrangementList(canvas, p.panels, p.firstVisibleTrack);
        releaseCanvas(canvas);
    }
    p.timerBusy = false;
}

void handleKey(Window* window, int key) {
    ProgramState& p = program();
    const int modifiers = keyModifiers();
    if (transportKey(window, key, modifiers)) return;
    if (modifiers == 0 && key == 'C') return dispatchCommand(window, kCycleButton);
    if (modifiers == 0 && key == 'P') return dispatchCommand(window, kPunchButton);
    if (p.view != View::home || (modifiers & kModShift)) return;
    if (key == kKeyDown) nextTrack(window);
    if (key == kKeyUp) previousTrack(window);
}

}  // namespace

void layoutWindow(Window* window) {
    ProgramState& p = program();
    p.zoomLevel = chooseZoomLevel(p.zoomLevel, p.screen);
    p.panels.state = p.state;
    p.panels.timebase = &p.timebase;
    p.panels.showClock = p.preferences.showClock;
    setMainPanels(&p.panels);
    layoutMainPanels(p.panels, layoutUnits(windowFontMetrics(), p.zoomLevel));
    Rect placed = keepOnScreen(p.windowRectangle, p.screen, minimumWindowSize());
    p.windowRectangle = placed;
    moveWindow(window, placed.left, placed.top, placed.right, placed.bottom);
    createMainButtons(window);
    setButtonHighlight(p.buttons[kTempoSlot], p.state->tempoTrackOn);
    setButtonHighlight(p.buttons[kSignSlot], p.state->signatureTrackOn);
    showCycleAndPunch();
    setButtonHighlight(p.buttons[kSoloSlot], p.soloOn);
    greyUnavailableButtons();
}

void applyDefaultWindowSize(Window* window) {
    ProgramState& p = program();
    Rect placed = defaultWindowRect(p.zoomLevel, p.screen);
    p.windowRectangle = placed;
    moveWindow(window, placed.left, placed.top, placed.right, placed.bottom);
}

void destroyMainButtons(Window*) {
    for (PushButton*& button : program().buttons) {
        if (button && !destroyPushButton(button)) {
            messageBox(nullptr, "ERROR! Could not destroy child window", kProgramTitle, kMbOk | kMbIconExclamation);
        }
        button = nullptr;
    }
}

void redrawAll(Window* window) { invalidate(window); }

intptr_t WNDPROC(Window* window, Message message, uintptr_t wParam, intptr_t lParam) {
    ProgramState& p = program();
    switch (message) {
        case Message::Create: handleCreate(window); return 0;
        case Message::Destroy: destroyProgramWindow(window); return 0;
        case Message::Close: closeRequest(window); return 0;
        case Message::Paint: handlePaint(window); return 0;
        case Message::SystemColorChange: invalidate(window); return 0;
        case Message::FrameMouseMove:
            releaseButton(p.click, kLeftButton);
            releaseButton(p.click, kRightButton);
            return 0;
        case Message::KeyDown: handleKey(window, static_cast<int>(wParam)); return 0;
        case Message::Command: dispatchCommand(window, static_cast<int>(wParam)); return 0;
        case Message::Timer:
            if (wParam == kMainTimerId) handleTimer(window);
            return 0;
        case Message::VerticalScroll:
            handleVerticalScroll(window, static_cast<ScrollRequest>(wParam), static_cast<int>(lParam));
            return 0;
        case Message::MenuSelect: return 0;
        case Message::MouseMove: return 0;
        case Message::LeftButtonDown: pressButton(p.click, kLeftButton, systemMs()); return 0;
        case Message::LeftButtonUp: releaseButton(p.click, kLeftButton); return 0;
        case Message::LeftDoubleClick:
            p.click = ClickState{};
            doubleClickAtPoint(window, unpackPoint(lParam));
            return 0;
        case Message::RightButtonDown: pressButton(p.click, kRightButton, systemMs()); return 0;
        case Message::RightButtonUp: releaseButton(p.click, kRightButton); return 0;
        case Message::InputBufferDone:
            // An index out of range stays out of range, and the library ignores it.
            acknowledgeInputBuffer(*p.state, int(std::min<uintptr_t>(wParam, kInputBufferCount)));
            return 0;
        case Message::LocateRequest: locateFromEngine(static_cast<uint32_t>(lParam)); return 0;
    }
    return 0;
}
