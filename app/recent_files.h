#pragma once
#include <string>

struct Window;

constexpr int kFirstRecentFileId = 3801;
constexpr int kFileMenuIndex = 0;

// The File menu's list of recent files: "&n  NAME" items 3801 to 3808, newest first.
void addRecentFile(Window* window, const std::string& fullName);
int recentFileCount();
// The full name of item 3800 + n.
std::string recentFileName(const Window* window, int id);
void enableRecentFiles(Window* window, bool enable);
