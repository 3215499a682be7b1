#pragma once
#include <string>

struct Window;

constexpr const char* kAlreadyRunningMessage = "TAVELO is already running!";
constexpr const char* kFileBufferMessage = "Can't allocate memory for file buffer!";
constexpr const char* kInstanceName = "tavelo";

// Start-up up to the shown window with its timer running; the window, or null when
// start-up was abandoned (the reason has been shown).
Window* startProgram(const std::string& commandLine);
// Start-up, the message loop and shutdown; the exit code.
int runProgram(const std::string& commandLine);
