#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/geometry.h"

// The one top-level window: the window system turns its events into messages and hands
// them to the window procedure the program registers.
struct Window;

enum class Message {
    Create,
    Destroy,
    Close,
    Paint,
    SystemColorChange,
    FrameMouseMove,
    KeyDown,          // wParam = key code (platform/ui/keys.h)
    Command,          // wParam = command id
    Timer,            // wParam = timer id
    VerticalScroll,   // wParam = ScrollRequest, lParam = thumb position
    MenuSelect,       // wParam = 0xFFFF when a menu was closed
    MouseMove,        // lParam = packPoint(x, y) in client pixels
    LeftButtonDown,
    LeftButtonUp,
    LeftDoubleClick,
    RightButtonDown,
    RightButtonUp,
    InputBufferDone,  // user message 2: wParam = input buffer number
    LocateRequest,    // user message 3: lParam = tick
    Size,             // the room for the client area changed: lParam = packPoint(width, height)
    Terminate,        // the system asked the program to end (deliverTerminateSignals)
};

enum class ScrollRequest {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    Top,
    Bottom,
    ThumbPosition,
    ThumbTrack,
    EndScroll,
};

using WindowProc = intptr_t (*)(Window* window, Message message, uintptr_t wParam, intptr_t lParam);

struct WindowClass {
    std::string title;     // class name and caption
    WindowProc procedure;
    std::string icon;      // resource name of the program icon
    std::string menu;      // resource name of the menu bar
    bool verticalScrollBar;
};

inline intptr_t packPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                 static_cast<uint16_t>(x));
}
inline Point unpackPoint(intptr_t lParam) {
    return {static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

// Starts the window system; call once before anything else of this layer.
void initWindowSystem(int& argc, char** argv);
// True when a screen is available (a display, or an explicit platform such as offscreen).
bool displayAvailable();

// Creates the window hidden and sends it Message::Create before returning. The window gets
// the system's default position and size; the procedure moves it.
Window* createMainWindow(const WindowClass& windowClass);
void showWindow(Window* window);
// Sends Message::Destroy, then deletes the window and its menus and child controls.
void destroyWindow(Window* window);

intptr_t sendMessage(Window* window, Message message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Thread-safe; the message is handled later on the window thread.
void postMessage(Window* window, Message message, uintptr_t wParam = 0, intptr_t lParam = 0);
// As postMessage, for one real-time thread: it takes no lock another thread may hold and
// allocates nothing. A message beyond 256 waiting is dropped.
void postMessageUnlocked(Window* window, Message message, uintptr_t wParam = 0, intptr_t lParam = 0);
// From now until the window is destroyed, SIGTERM (what a desktop logout sends) and SIGHUP
// reach the window as Message::Terminate instead of ending the process at once.
void deliverTerminateSignals(Window* window);
// Runs until postQuitMessage; returns its code.
int runMessageLoop();
void postQuitMessage(int code);
// Handles pending messages without waiting (for polling loops that wait for a button).
void processPendingMessages();

void setWindowTitle(Window* window, const std::string& text);
std::string windowTitle(const Window* window);
// Outer rectangle in screen pixels, as left, top, right, bottom.
Rect windowRect(const Window* window);
void moveWindow(Window* window, int left, int top, int width, int height);
Size clientSize(const Window* window);
// The room beside the scroll bar that the client area may take.
Size clientArea(const Window* window);
// Gives the client area a size of its own, centred in that room (or from its top left
// where the room is smaller); an empty size lets it take all the room again.
void setClientExtent(Window* window, Size extent);
void invalidate(Window* window);
void invalidateRect(Window* window, const Rect& rect);
void setFocus(Window* window);
Point cursorPosition(const Window* window);  // client pixels
Point clientToScreen(const Window* window, Point client);

// Window timers; false when no timer is available.
bool setTimer(Window* window, int id, int periodMs);
void killTimer(Window* window, int id);

void setScrollRange(Window* window, int minimum, int maximum);
void setScrollPosition(Window* window, int position);
int scrollPosition(const Window* window);
void setScrollBarVisible(Window* window, bool visible);
bool scrollBarVisible(const Window* window);
