#pragma once
#include <string>

#include "resources/command_ids.h"

struct Window;

constexpr int kFileMenuIndex = 0;

// The File menu's list of recent files: "&n  NAME" items kFirstRecentFileId to kLastRecentFileId, newest first.
void addRecentFile(Window* window, const std::string& fullName);
int recentFileCount();
// The full name of item kFirstRecentFileId - 1 + n.
std::string recentFileName(const Window* window, int id);
void enableRecentFiles(Window* window, bool enable);
