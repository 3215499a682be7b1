#pragma once

struct Window;

// The main window's push buttons: made for the zoom level, their pressed look, and the
// switches they carry (Solo, Tempo T, Sign T, Cycle, Punch).
void createMainButtons(Window* window);
void destroyMainButtons();
// Handles a button's command; false for any other command.
bool mainButtonCommand(Window* window, int id);
// Tempo T on or off, with the song tempo back in force when off.
void switchTempoTrack(bool on);
// The clock field shown or hidden, the Undo and mixer buttons beside it moved to make room.
void showClockField(bool on);
// Every switch button shows the state it switches.
void showMainButtonStates();
void showCycleAndPunch();
