#pragma once

struct Window;

constexpr const char* kCloseQuestion = "Do you want to save your song before closing?";

// The close message: ask, maybe save, stop, then destroy the window.
void closeRequest(Window* window);
// The system asked the program to end (outside a session): what a close without saving
// keeps is kept, settings and connections, and a changed song goes to the recovery file.
void terminateRequest(Window* window);
// The destruction message: release what the window holds, the library, the timer; quit.
void destroyProgramWindow(Window* window);
// Releases the library and the remembered folders (also after a failed start).
void shutdownRelease();
