#pragma once
#include <string>

// Names shown for controllers, system-exclusive manufacturers and General MIDI programs.
// nullptr where a number has no name (the display shows the number instead) and for
// numbers outside the table.

constexpr int kFirstPseudoController = -5;  // -5 velocity .. -1 pitch wheel

const char* controllerName(int number);    // -5 to 127, 12 characters each
const char* manufacturerName(int number);  // 0 to 127, 12 characters each
const char* generalMidiProgramName(int program);  // 0 to 127

// A note in four characters: "  C4" for 60, " C#4" for 61, " C-1" for 0.
std::string noteText(int note);
