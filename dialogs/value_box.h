#pragma once
#include <string>

#include "platform/ui/geometry.h"

struct Window;
struct Font;

// What a double click on a value field asks for: a box over the field's rectangle (client
// pixels of the owner) taking at most maxChars, starting with text (empty for numbers and
// positions, the current text for names).
struct ValueBoxRequest {
    Window* owner;
    Rect fieldRect;
    int maxChars;
    std::string text;
    const Font* font;   // the normal screen font
    const char* takes;  // what the box takes, said in it while it is empty (null: nothing)
};

// Opens the value box exactly over the field, two pixels taller, and returns the text typed once it is accepted; the field's rectangle
// is redrawn afterwards. The caller parses the text; a refused text leaves the value alone.
std::string openValueBox(const ValueBoxRequest& request);
