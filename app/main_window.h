#pragma once
#include <cstdint>

#include "platform/ui/window.h"

constexpr int kMainTimerId = 1;
constexpr int kMainTimerMs = 10;

// The main window procedure.
intptr_t WNDPROC(Window* window, Message message, uintptr_t wParam, intptr_t lParam);

// Zoom level, units, fonts, field tree and push buttons; then keeps the window on screen.
void layoutWindow(Window* window);
void applyDefaultWindowSize(Window* window);
void destroyMainButtons(Window* window);
void redrawAll(Window* window);
// The check marks of the Preferences and Synchronisation menus from the flags.
void setPreferenceChecks(Window* window);
// Greys the menu items and buttons whose commands this build cannot carry out.
void greyUnavailableCommands(Window* window);
void greyUnavailableButtons();
