#pragma once

struct EventRecord;
struct Window;

// The rows drawn again after a change (the grid draws itself afresh instead).
void redrawRows(Window* window);
// After a change: the list placed again (keeping the cursor on its event when asked) and
// its rows redrawn.
void refreshEventList(Window* window);
// Makes the event the current one and keeps the cursor on it through the next repaint too.
void makeCurrentEvent(Window* window, EventRecord* event);
// Plays one event through the engine with the edited track's settings.
void previewEvent(const EventRecord& event);
