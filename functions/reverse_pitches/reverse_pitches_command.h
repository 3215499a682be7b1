#pragma once

struct Window;

// "&Reverse Pitches" on the current track, after asking.
void reversePitchesCommand(Window* window);

constexpr const char* kReversePitchesQuestion = "Reverse pitches on track?";
