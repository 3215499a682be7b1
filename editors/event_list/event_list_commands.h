#pragma once
#include <cstdint>

#include "platform/ui/geometry.h"

struct Canvas;
struct EventRecord;
struct Window;

// What the main window hands to the open editor; each returns false when the editor is
// closed or the message is not its own.
bool eventListCommand(Window* window, int id);
bool eventListKey(Window* window, int key);
bool eventListClick(Window* window, Point point, int buttonCode);
void eventListTimerTick(Window* window);
void paintOpenEventList(Canvas* canvas);

// Plays one event through the engine with the edited track's settings.
void previewEvent(const EventRecord& event);
