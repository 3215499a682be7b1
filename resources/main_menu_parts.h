#pragma once
#include <span>

#include "platform/ui/menu.h"

// The main menu and the program's keys without the track functions' items: the program adds
// those (the Functions and Extra menus are empty here) and offers the whole as "MAIN_MENU" and
// "TAVELO".
std::span<const MenuEntry> mainMenuParts();
std::span<const Accelerator> programKeyParts();
