#pragma once

struct Window;

// "By &Note Number" and "By &Channel" of "&Remix Track" on the current track.
void remixByNoteCommand(Window* window);
void remixByChannelCommand(Window* window);

constexpr const char* kRemixByNoteQuestion = "Remix by note numbers to tracks?";
constexpr const char* kRemixByChannelQuestion = "Remix by midichannels to new tracks?";
