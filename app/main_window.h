#pragma once
#include <cstdint>

#include "platform/ui/window.h"

// The main window procedure.
intptr_t WNDPROC(Window* window, Message message, uintptr_t wParam, intptr_t lParam);
