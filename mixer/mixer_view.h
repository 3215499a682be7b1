#pragma once
#include <cstdint>

#include "mixer/mixer_layout.h"
#include "platform/ui/geometry.h"

struct Canvas;
struct PopupMenu;
struct Window;

// The mixer in the upper area of the main window. The General MIDI pop-up is the shell's;
// its choices come back as commands 101..228.
// J and the "Mixer" button open it afresh; while a take runs, an open mixer stays as it is,
// since closing it would end the take.
void openMixer(Window* window, PopupMenu* generalMidiMenu);
// Back to the home view; a recording running or armed is ended first.
void closeMixer(Window* window);
// An editor takes the upper area: the mixer closes. While a take runs nothing that would end
// it opens: the mixer stays, "Can't do this while recording!" is shown and it returns false.
bool mixerGivesWay(Window* window);
// Back to the state at program start; the buttons went with the window they were made on.
void resetMixerView();
// The tree and buttons again for the zoom level in force.
void relayoutMixer(Window* window);

// Routing from the main window while the mixer is open; each returns false when the mixer
// is closed or the message is not its own.
bool mixerCommand(Window* window, int id);
bool mixerClick(Window* window, Point point, int buttonCode);
bool mixerDoubleClick(Window* window, Point point, bool typedEntries);
bool isMixerTypedEntry(Point point);
bool mixerKey(Window* window, int key);
// The periodic update: edits to pending sends, meters, following what the song plays.
void mixerTick(Window* window);

// What the mixer shows: port 0 (A) or 1 (B), snapshot 0..3.
int mixerPortShown();
int mixerSnapshot();
void showMixerPort(Window* window, int port);
Rect mixerFieldRect(int number);
// One pointer step of a fader drag (kFaderAll, kFaderAlone, kFaderDefault keys), drawn.
void faderStep(Window* window, int channel, int y, unsigned keys);
// The mixer's contents, as the paint message draws them.
void paintMixer(Canvas* canvas);
