/*
 * Keeps the File menu's recent-file items, newest first, and uses the menu item texts themselves
 * as the list, with shell().recentCount as their number. addRecentFile moves each text down one
 * id, rewrites its digit, and puts the new name at the first id. recentFileName strips the
 * four-character prefix to get the name back.
 */
#include "app/recent_files.h"

#include "app/shell_state.h"
#include "platform/ui/menu.h"

namespace {
constexpr size_t kPrefixLength = 4;  // "&n" and two blanks
}

std::string recentFileName(const Window* window, int id) {
    std::string text = menuItemText(window, id);
    return text.size() > kPrefixLength ? text.substr(kPrefixLength) : std::string();
}

void addRecentFile(Window* window, const std::string& fullName) {
    int& count = shell().recentCount;
    for (int n = 1; n <= count; ++n) {
        if (recentFileName(window, kFirstRecentFileId - 1 + n) == fullName) return;
    }
    if (count == 0) appendMenuSeparator(window, kFileMenuIndex);
    ++count;
    if (count <= kRecentFileMax) {
        appendMenuItem(window, kFileMenuIndex, kFirstRecentFileId - 1 + count, "&?");
    } else {
        count = kRecentFileMax;
    }
    // With count 3, item 2's text moves to item 3 with digit '3', then item 1's text moves to item
    // 2 with digit '2'. Item 1 is then free for the new name.
    for (int n = count; n >= 2; --n) {
        std::string text = menuItemText(window, kFirstRecentFileId - 2 + n);
        text[1] = static_cast<char>('0' + n);
        setMenuItemText(window, kFirstRecentFileId - 1 + n, text);
    }
    setMenuItemText(window, kFirstRecentFileId, "&1  " + fullName);
}

int recentFileCount() { return shell().recentCount; }

void enableRecentFiles(Window* window, bool enable) {
    for (int n = 1; n <= shell().recentCount; ++n) enableMenuItem(window, kFirstRecentFileId - 1 + n, enable);
}
