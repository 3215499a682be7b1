#pragma once
// A second copy of the test program that plays the program about to be ended from outside:
// it starts the program in a folder, changes the song and prints "edited"; with autosave on
// it waits until the song was saved for recovery and prints "saved". It runs until it is
// killed or its window has gone (a terminate signal ends it as the system would), and then
// returns 0.

constexpr const char* kEditAndWaitOption = "--edit-and-wait";
// The notes the copy writes into track 1 of pattern 1.
constexpr int kEditedNotes = 3;

int editAndWait(const char* folder);
