#pragma once

struct Window;

// Menu items, keys and push buttons of the main window, by command id.
void dispatchCommand(Window* window, int id);
// Whether this build carries the command out; the others are greyed and do nothing.
bool commandAvailable(int id);
// The flag behind a preference menu item (Options > Preferences).
bool preferenceOn(int id);
// The check marks of the Preferences and Synchronisation menus from the flags.
void setPreferenceChecks(Window* window);
// Greys the menu items and buttons whose commands this build cannot carry out.
void greyUnavailableCommands(Window* window);
void greyUnavailableButtons();
