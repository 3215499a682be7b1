#pragma once

// Texts every part of the program shows in its message boxes.
constexpr const char* kProgramTitle = "Tavelo";  // the caption of every message box
constexpr const char* kTooManyTimersMessage = "Too many clocks or timers!";
