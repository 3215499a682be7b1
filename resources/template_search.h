#pragma once
#include <span>

#include "platform/ui/dialog.h"

// The template of that name in one table; null when there is none.
const DialogTemplate* findTemplateIn(std::span<const DialogTemplate> templates, const char* name);
