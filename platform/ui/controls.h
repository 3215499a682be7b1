#pragma once
#include <string>

#include "platform/ui/geometry.h"

struct Window;

// Child push buttons; a click sends Message::Command with the button's id.
struct PushButton;

PushButton* createPushButton(Window* parent, int id, const std::string& text, int x, int y,
                             int width, int height);
// False when the button could not be destroyed.
bool destroyPushButton(PushButton* button);
void setButtonHighlight(PushButton* button, bool highlighted);
bool buttonHighlighted(const PushButton* button);
void moveButton(PushButton* button, int x, int y, int width, int height);
Rect buttonRect(const PushButton* button);
