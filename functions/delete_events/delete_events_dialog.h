#pragma once

#include "functions/delete_events/delete_events.h"

struct Window;

// The one dialog of the three functions, on the current track.
void eventFunctionCommand(Window* window, EventFunction function);
