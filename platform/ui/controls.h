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
// A disabled button is greyed and sends nothing.
void enableButton(PushButton* button, bool enabled);
bool buttonEnabled(const PushButton* button);
std::string buttonText(const PushButton* button);
// Presses the button as a click would (tests).
void clickButton(PushButton* button);
struct Font;
void setButtonFont(PushButton* button, const Font* font);
void moveButton(PushButton* button, int x, int y, int width, int height);
Rect buttonRect(const PushButton* button);
