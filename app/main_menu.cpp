/*
 * Builds the main menu and the program's accelerator table from fixed resource parts plus the
 * track functions' items, then registers both. buildMainMenu copies the parts and splices each
 * function menu's items in right after the opening popup of the matching bar menu.
 * buildProgramKeys adds a key for each item whose text names one after a tab.
 */
#include "app/main_menu.h"

#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "functions/track_functions.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "resources/main_menu_parts.h"

namespace {

using K = MenuEntryKind;

bool sameSubMenu(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// A bar menu's track function items, their sub-menus opened and closed around them.
void appendFunctionItems(std::vector<MenuEntry>& entries, FunctionMenu menu) {
    // Name of the open sub-menu. Items in a row with the same name share one popup, and the same
    // name appearing again later opens a second popup.
    const char* subMenu = nullptr;
    for (std::span<const FunctionItem> items : TrackFunctions::items) {
        for (const FunctionItem& item : items) {
            if (item.menu != menu) continue;
            const bool inSubMenu = sameSubMenu(subMenu, item.subMenu);
            // When the sub-menu changes, the old popup closes before any separator, so that
            // separator falls between the two popups.
            if (subMenu && !inSubMenu) entries.push_back({K::EndPopup, "", 0});
            if (item.separatorBefore) entries.push_back({K::Separator, "", 0});
            if (item.subMenu && !inSubMenu) entries.push_back({K::Popup, item.subMenu, 0});
            subMenu = item.subMenu;
            entries.push_back({K::Item, item.text, item.id});
        }
    }
    if (subMenu) entries.push_back({K::EndPopup, "", 0});
}

std::vector<MenuEntry> buildMainMenu() {
    std::vector<MenuEntry> entries;
    int depth = 0;
    int barMenu = -1;
    for (const MenuEntry& entry : mainMenuParts()) {
        entries.push_back(entry);
        if (entry.kind == K::EndPopup) --depth;
        if (entry.kind != K::Popup) continue;
        // Only popups at depth zero are bar menus. barMenu counts them from 0, and a function
        // menu's items go first in the bar menu whose count equals its FunctionMenu value.
        if (depth++ > 0) continue;
        ++barMenu;
        for (FunctionMenu menu : {FunctionMenu::functions, FunctionMenu::extra})
            if (barMenu == int(menu)) appendFunctionItems(entries, menu);
    }
    return entries;
}

// The key the item's text names after the tab: "Shift+V", "D".
std::optional<Accelerator> keyOf(const FunctionItem& item) {
    std::string_view key = item.text;
    const size_t tab = key.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    key.remove_prefix(tab + 1);
    int modifiers = 0;
    // Each prefix is taken at most once, in this order, so "Ctrl+Shift+V" gives 'V' with both
    // modifiers, while "Shift+Ctrl+V" leaves "Ctrl+V" and gives no key.
    for (auto [prefix, modifier] : {std::pair{"Ctrl+", kModControl}, {"Shift+", kModShift}, {"Alt+", kModAlt}}) {
        if (key.starts_with(prefix)) key.remove_prefix(std::strlen(prefix)), modifiers |= modifier;
    }
    // Only one-character keys count: "D" gives 'D', and "F5" gives none.
    if (key.size() != 1) return std::nullopt;
    return Accelerator{key[0], modifiers, item.id};
}

std::vector<Accelerator> buildProgramKeys() {
    std::vector<Accelerator> keys(programKeyParts().begin(), programKeyParts().end());
    for (std::span<const FunctionItem> items : TrackFunctions::items) {
        for (const FunctionItem& item : items) {
            if (const std::optional<Accelerator> key = keyOf(item)) keys.push_back(*key);
        }
    }
    return keys;
}

}  // namespace

void addMainMenu() {
    // Built on the first call only; the statics keep alive the arrays that menu and table point
    // into.
    static const std::vector<MenuEntry> entries = buildMainMenu();
    static const std::vector<Accelerator> keys = buildProgramKeys();
    static const MenuResource menu{"MAIN_MENU", entries.data(), int(entries.size())};
    static const AcceleratorTable table{"TAVELO", keys.data(), int(keys.size())};
    addMenuResource(menu);
    addAcceleratorTable(table);
}
