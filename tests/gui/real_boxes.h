#pragma once
// The real message boxes of a command, answered from a timer instead of by the script.
#include <string>
#include <vector>

struct Window;

// Runs the command with the real message boxes, each answered with its default button from
// a timer; the first whose text begins with `shot` is saved as screenshots/<fileName>.
// Returns the boxes' texts in order. The caller sets its script again afterwards.
std::vector<std::string> runWithRealBoxes(Window* window, int command, const std::string& shot, const char* fileName);
