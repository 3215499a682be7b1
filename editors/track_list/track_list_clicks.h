#pragma once
#include "state/sequencer_state.h"
#include "platform/ui/geometry.h"

struct Window;
struct PopupMenu;

// Left edge in pixels left of which a dragged row counts as thrown out of the list; it does
// not scale with the zoom.
constexpr int kDragOutEdge = 100;

// Whether a double click on the point opens a typed entry of the track list.
bool isTrackListTypedEntry(Point point);
// A click on the track list, its pattern number or name; false when the point is elsewhere.
bool clickTrackList(Window* window, Point point, int buttonCode);
// A double click on the track list: the track and pattern names always open their name box,
// the other fields their typed entry only with typedEntries (double clicks allowed).
bool doubleClickTrackList(Window* window, Point point, bool typedEntries);
// The quantize pop-up of the quantize column, loaded once the window exists.
void loadQuantizeMenu();
void destroyQuantizeMenu();
PopupMenu* quantizeMenu();
// A command of the quantize pop-up, for the track whose row opened it.
void chooseQuantize(Window* window, int id);

// The current track, scrolled into view; thru, solo and the inverted row follow it.
void selectTrack(Window* window, int track);
// The pattern in the track list with the track current, as after a function changed them.
void showTrackInList(Window* window, int pattern, int track);
void nextTrack(Window* window);
void previousTrack(Window* window);
// First visible track 0..8 with the scroll bar; the current track stays in view.
void scrollTrackList(Window* window, int firstVisibleTrack);
