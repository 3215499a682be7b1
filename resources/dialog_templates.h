#pragma once
#include "platform/ui/dialog.h"

// Control ids of the program's own boxes.
constexpr int kAboutFreeEvents = 101;
constexpr int kNotePadEdit = 18;
constexpr int kEditTextField = 100;

// The dialog templates of the program by name ("ABOUTBOX"); null when there is none.
const DialogTemplate* findDialogTemplate(const char* name);
