#pragma once

struct Dialog;
struct Window;

// The characters a typed text's records hold: names and the note pad take Latin-1, one byte a
// character (the encoding of the song and MIDI files); a text event's records plain ASCII.
constexpr int kLatin1Highest = 255;
constexpr int kTextEventHighest = 127;

// True when the text of the dialog's edit control fits its records. Otherwise a message names
// the characters that do not fit, the first of them is selected, and the box stays open.
bool typedTextFits(Dialog* dialog, int id, int highestCode, Window* owner);
