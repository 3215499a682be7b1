#pragma once
// A second copy of the test program that plays the program about to crash: it starts the
// program in a folder, changes the song, waits until the song was saved for recovery,
// prints "saved" and goes on running until it is killed.

constexpr const char* kEditAndWaitOption = "--edit-and-wait";
// The notes the copy writes into track 1 of pattern 1.
constexpr int kEditedNotes = 3;

int editAndWaitForKill(const char* folder);
