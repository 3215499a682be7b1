#pragma once
// app: the shell: start-up and shutdown, this window procedure routing each message to the
// panel under the point or with the focus, the command table and the file commands.
#include <cstdint>

#include "platform/ui/window.h"

// The main window procedure.
intptr_t WNDPROC(Window* window, Message message, uintptr_t wParam, intptr_t lParam);
