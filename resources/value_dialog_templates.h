#pragma once
#include "platform/ui/dialog.h"

// Control ids of the value dialogs' templates.
constexpr int kFaderControlField = 695;
constexpr int kSysEditHeading = 44;
constexpr int kSysEditField = 19;

// The templates of the dialogs run in the function dialog frame, by name; null when there
// is none.
const DialogTemplate* findValueDialogTemplate(const char* name);
