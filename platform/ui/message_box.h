#pragma once
#include <string>

struct Window;

// Buttons, icon and default button of a message box, or-ed together.
enum MessageBoxFlags : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
    kMbDefaultButton2 = 0x100,
};

// The answer: the button pressed.
enum MessageBoxAnswer : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdRetry = 4,
    kIdYes = 6,
    kIdNo = 7,
};

// owner may be null (start-up messages have no owner window).
int messageBox(Window* owner, const std::string& text, const std::string& caption, unsigned flags);
