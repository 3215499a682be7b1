#pragma once

struct Window;

constexpr const char* kCloseQuestion = "Do you want to save your song before closing?";

// The close message: ask, maybe save, stop, then destroy the window.
void closeRequest(Window* window);
// The destruction message: release what the window holds, the library, the timer; quit.
void destroyProgramWindow(Window* window);
// Releases the library and the remembered folders (also after a failed start).
void shutdownRelease();
