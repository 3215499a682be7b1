#pragma once
#include <string>
#include <string_view>

struct Window;

constexpr const char* kCantUndoMessage = "Can´t undo! Make a new recording!";
constexpr const char* kChangedMark = " *";

// "Undo" (the button, Alt+Backspace, Ctrl+Z): the newest step of the undo history is taken
// back, the changed track becomes the current one and an open editor shows it again. With
// the one-step setting a second "Undo" brings the change back. In the mixer only a
// recording on the track being mixed is taken back.
void undoCommand(Window* window);
// "Redo" (Ctrl+Y, Ctrl+Shift+Z): the step undone last comes back.
void redoCommand(Window* window);

// After a message that may have changed the song: what changed since the last look becomes
// one step named name, and the menu and the title show the history as it stands.
void noteSongChanges(Window* window, std::string_view name);
// What a command's changes are called: its menu text without the key and the dots.
std::string commandStepName(const Window* window, int id);
// The song was replaced (loaded, imported, cleared): the history starts afresh.
void startHistory();
// The undo and redo items name their steps; the title carries kChangedMark while the song
// differs from its file.
void showHistoryState(Window* window);
