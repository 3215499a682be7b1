#pragma once

struct Window;

// "&Mixdown 24 Tracks": the tracks of the current pattern merged into one, after asking.
void mixdownCommand(Window* window);

constexpr const char* kMixdownQuestion = "Mixdown will merge all tracks in this pattern!";
