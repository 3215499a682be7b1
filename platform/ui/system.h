#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/geometry.h"

struct Window;

enum class CursorKind {
    Arrow,
    Hourglass,
    Move,        // "MOVE_CURSOR"
    PointFinger, // "POINT_FING"
    Magnify,     // "MAGNIFY_GLAS"
    Pencil,      // "PENCIL"
    Eraser,      // "ERASER"
};

// The cursor of the whole program while it is set, as drags show their tool.
void setCursor(CursorKind cursor);
// The cursor the window's client area shows while no program-wide cursor is set; its push
// buttons keep the arrow.
void setWindowCursor(Window* window, CursorKind cursor);
CursorKind windowCursor(const Window* window);

// The hourglass for as long as it lives: loading, saving, long track work.
struct BusyCursor {
    BusyCursor() { setCursor(CursorKind::Hourglass); }
    ~BusyCursor() { setCursor(CursorKind::Arrow); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Hardware state of the mouse buttons: bit 0 left, bit 1 right.
int mouseButtonsDown();
// Milliseconds of a monotonic clock.
uint32_t systemMs();

Size screenSize();
Size minimumWindowSize();
void setDoubleClickTime(int ms);
int doubleClickTime();
// True while a message box, file dialog or dialog is open.
bool modalOpen();

// Single instance: true when this process is the only copy; the claim holds until exit.
bool claimSingleInstance(const std::string& name);

// The folder of the help pages the program found; "" when there is none.
std::string helpFolder();
// Shows a help page of resources/help ("index", "tutorial", "using_help") in the program's
// own help window; false when the page is not there.
bool openHelp(const std::string& page);
void closeHelp();
