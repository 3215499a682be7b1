#pragma once

struct Window;

// Button order of ProgramState::buttons, as mainButtonPlaces lays them out.
enum ButtonSlot { kUndoSlot, kMixerSlot, kEventSlot, kGridSlot, kCycleSlot, kPunchSlot, kSoloSlot, kTempoSlot, kSignSlot };

// Menu items, keys and push buttons of the main window, by command id.
void dispatchCommand(Window* window, int id);
// Whether this build carries the command out; the others are greyed and do nothing.
bool commandAvailable(int id);
// The flag behind a preference menu item (3301 to 3312).
bool preferenceOn(int id);
// The pressed look of "Cycle" and "Punch" from their flags.
void showCycleAndPunch();
