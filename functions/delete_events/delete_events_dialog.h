#pragma once

struct Window;

enum class EventFunction { remove, keep, transform };  // "Delete Events", "Keep Events", "Transform Events"

// The one dialog of the three functions, on the current track.
void eventFunctionCommand(Window* window, EventFunction function);
