#pragma once
#include <string>

#include "platform/ui/geometry.h"

struct Window;

// Menus are built from the tables of resources/menus.h. Items are found by command id.
void checkMenuItem(Window* window, int id, bool checked);
bool menuItemChecked(const Window* window, int id);
void enableMenuItem(Window* window, int id, bool enabled);
bool menuItemEnabled(const Window* window, int id);
bool menuItemExists(const Window* window, int id);
std::string menuItemText(const Window* window, int id);
void setMenuItemText(Window* window, int id, const std::string& text);
// Appends to the drop-down menu at the given index of the menu bar (0 = File).
void appendMenuItem(Window* window, int menuIndex, int id, const std::string& text);
void appendMenuSeparator(Window* window, int menuIndex);
int menuItemCount(const Window* window, int menuIndex);

// The accelerator table offered every key before it becomes Message::KeyDown.
void setAccelerators(Window* window, const char* name);

// A pop-up menu: the first sub-menu of the named menu resource.
struct PopupMenu;
PopupMenu* loadPopupMenu(const char* name);
void destroyPopupMenu(PopupMenu* popup);
void setPopupItemText(PopupMenu* popup, int id, const std::string& text);
std::string popupItemText(const PopupMenu* popup, int id);
// Shows the pop-up at the client point; a chosen item is sent as Message::Command (under a
// modal script, the script's result is the chosen id, 0 for none).
void trackPopupMenu(PopupMenu* popup, Window* window, int x, int y);

// Menu and accelerator resources, as tables (resources/menus.cpp holds them).
enum class MenuEntryKind { Item, Separator, Popup, EndPopup };

struct MenuEntry {
    MenuEntryKind kind;
    const char* text;  // "\t" separates the key text
    int id;
};

struct MenuResource {
    const char* name;
    const MenuEntry* entries;
    int count;
};

struct Accelerator {
    int key;        // platform/ui/keys.h
    int modifiers;  // KeyModifier bits
    int id;
};

struct AcceleratorTable {
    const char* name;
    const Accelerator* entries;
    int count;
};

const MenuResource* findMenuResource(const char* name);
const AcceleratorTable* findAcceleratorTable(const char* name);
// A table the program builds at start-up, found by its name from then on (in place of one added
// before under that name). It must outlive the windows that use it.
void addMenuResource(const MenuResource& menu);
void addAcceleratorTable(const AcceleratorTable& table);
