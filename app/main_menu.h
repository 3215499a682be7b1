#pragma once

// Builds the main menu and the program's keys from their resource parts and the track
// functions' items, and offers them as "MAIN_MENU" and "TAVELO".
void addMainMenu();
