// The main menu as the program builds it from its table: where each command sits, access keys
// that pick one item in every menu, the key texts the accelerators carry out, and the help
// page that lists them.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "functions/track_functions.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "resources/command_ids.h"

namespace {

// One menu item as the walk records it. Tests match items by id, so a command placed under two
// items shows up as two Items.
struct Item {
    std::string path;  // the menus above it, access keys kept, joined by " / "
    std::string text;  // the item's own text, before the key text
    std::string key;   // the key text after the tab, trimmed
    int id;
};

// One menu's entries. The bar is the Menu whose path is empty, and the tests pick it out that way.
struct Menu {
    std::string path;
    std::vector<std::string> titles;  // items and sub-menus, in order
};

// Strips spaces at both ends only; an empty or all-space text gives "". For example, "  Ctrl+O "
// gives first 2 and last 7, so substr(2, 6) is "Ctrl+O".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Walks the table: every item with the path of menus above it, and every menu (the bar too)
// with its entries' titles.
void walk(const MenuResource& menu, std::vector<Item>& items, std::vector<Menu>& menus) {
    // A stack of the menus still open, with the bar (empty path) at the bottom. A Popup pushes a
    // child and an EndPopup moves it into menus, so each menu is recorded when it closes and a
    // sub-menu comes before its parent.
    std::vector<Menu> open{{"", {}}};
    for (int i = 0; i < menu.count; ++i) {
        const MenuEntry& entry = menu.entries[i];
        const std::string text = entry.text;
        const size_t tab = text.find('\t');
        switch (entry.kind) {
            case MenuEntryKind::Popup:
                // A popup's title counts as an entry of its parent, so access keys are checked
                // across items and sub-menus alike.
                open.back().titles.push_back(text);
                // The child's path joins the parent's with " / ", except under the bar, whose
                // empty path would leave a leading separator: "E&xtra", then "E&xtra / &Remix
                // Track".
                open.push_back({open.back().path.empty() ? text : open.back().path + " / " + text, {}});
                break;
            case MenuEntryKind::EndPopup:
                menus.push_back(open.back());
                open.pop_back();
                break;
            case MenuEntryKind::Item:
                // The title stops at the tab. With no tab, substr(0, npos) keeps the whole text
                // and the key stays "".
                open.back().titles.push_back(text.substr(0, tab));
                items.push_back({open.back().path, trimmed(text.substr(0, tab)),
                                 tab == std::string::npos ? "" : trimmed(text.substr(tab + 1)), entry.id});
                break;
            // Separators add neither a title nor an item, so they need no access key.
            case MenuEntryKind::Separator: break;
        }
    }
    // When the popups balance, only the bar is left on the stack, and it is recorded last.
    menus.push_back(open.back());
}

struct MainMenu {
    std::vector<Item> items;
    std::vector<Menu> menus;
};

// Builds the menu through addMainMenu, then looks it up by name. If no MAIN_MENU is found, both
// lists stay empty and the checks below find nothing to match.
MainMenu mainMenu() {
    addMainMenu();
    MainMenu built;
    const MenuResource* menu = findMenuResource("MAIN_MENU");
    if (menu) walk(*menu, built.items, built.menus);
    return built;
}

// The access key of a title: the letter after a single '&', lower case; 0 when it has none.
char accessKey(const std::string& title) {
    // Takes the first '&' that has a character after it, so "S&ave" gives 's'. A title whose only
    // '&' is its last character, or that has none, gives 0, and "&&" gives '&'.
    for (size_t i = 0; i + 1 < title.size(); ++i) {
        if (title[i] == '&') return char(std::tolower(static_cast<unsigned char>(title[i + 1])));
    }
    return 0;
}

// Drops every '&', so "E&xtra" reads "Extra", the form the help page uses.
std::string withoutAccess(const std::string& title) {
    std::string plain;
    for (char c : title) {
        if (c != '&') plain += c;
    }
    return plain;
}

// "Ctrl+Shift+O" as the accelerator table holds it.
std::string keyText(const Accelerator& key) {
    // Modifiers are written in the fixed order Ctrl, Shift, Alt. Only Backspace is named; any
    // other key code becomes its own character, so "Ctrl+O" comes from the code 'O'.
    std::string text;
    if (key.modifiers & kModControl) text += "Ctrl+";
    if (key.modifiers & kModShift) text += "Shift+";
    if (key.modifiers & kModAlt) text += "Alt+";
    if (key.key == kKeyBackspace) return text + "Backspace";
    return text + char(key.key);
}

// Checks the bar's titles in order, then that each listed command appears exactly once with the
// given path and text. Counting the items with the id makes both a missing and a doubled item
// fail.
TEST(MenuLayout, EachCommandSitsInTheMenuItsFunctionBelongsTo) {
    const MainMenu built = mainMenu();
    std::vector<std::string> bar;
    for (const Menu& menu : built.menus) {
        // Only the bar has an empty path, because every sub-menu's path carries its parents'
        // titles.
        if (menu.path.empty()) bar = menu.titles;
    }
    EXPECT_EQ(bar, (std::vector<std::string>{"&File", "F&unctions", "E&xtra", "&Editors", "&Options", "&Help"}));
    struct { int id; const char* path; const char* text; } places[] = {
        {kLoadMidiCommand, "&File", "L&oad MIDI File..."},
        {kSaveMidiCommand, "&File", "S&ave MIDI File..."},
        {kModifyTrackCommand, "F&unctions", "&Modify Track..."},
        {kPushTrackCommand, "F&unctions", "&Push Track..."},
        {kMirrorPitchesCommand, "F&unctions / T&welve Tone Technics", "&Mirror Pitches..."},
        {kReversePitchesCommand, "F&unctions / T&welve Tone Technics", "&Reverse Pitches"},
        {kCopyPatternSegmentCommand, "F&unctions", "Copy Pattern S&egment..."},
        {kCheckTrackCommand, "E&xtra", "&Check Track"},
        {kCheckNoteOverlapCommand, "E&xtra", "Check Note &Overlap"},
        {kChangeNoteLengthCommand, "E&xtra", "Change Note &Length..."},
        {kFreezeQuantizeCommand, "E&xtra", "Freeze &Quantize"},
        {kFreezeParametersCommand, "E&xtra", "Freeze &Track Parameters"},
        {kInsertMeasuresCommand, "E&xtra", "&Insert Measures..."},
        {kDeleteMeasuresCommand, "E&xtra", "&Delete Measures..."},
        {kMixdownCommand, "E&xtra", "&Mixdown 24 Tracks"},
        {kRemixByNoteCommand, "E&xtra / &Remix Track", "By &Note Number"},
        {kRemixByChannelCommand, "E&xtra / &Remix Track", "By &Channel"},
        {kFirstSelectNotes, "&Editors / Select &Notes", "&All"},
        {kLastSelectNotes, "&Editors / Select &Notes", "&Lower/Same Pitch"},
        {kMidiSetupCommand, "&Options", "&MIDI / Memory Setup..."},
        {kDoubleClicksCommand, "&Options / &Preferences", "Allow &Double Clicks"},
    };
    for (const auto& place : places) {
        int found = 0;
        for (const Item& item : built.items) {
            if (item.id != place.id) continue;
            ++found;
            EXPECT_EQ(item.path, place.path) << place.id;
            EXPECT_EQ(item.text, place.text) << place.id;
        }
        EXPECT_EQ(found, 1) << place.id;
    }
}

// The track functions' items join the menus at start-up: each lands once, under the bar menu
// and sub-menu it names, with its key, and no two items share a command.
TEST(MenuLayout, EveryTrackFunctionItemJoinsItsMenuOnceWithItsKey) {
    const MainMenu built = mainMenu();
    std::vector<std::string> bar;
    for (const Menu& menu : built.menus) {
        if (menu.path.empty()) bar = menu.titles;
    }
    std::map<int, std::vector<const Item*>> itemsOf;
    for (const Item& item : built.items) itemsOf[item.id].push_back(&item);
    // This fails for any command with two items in any menu, not only the track functions'.
    for (const auto& [id, items] : itemsOf) EXPECT_EQ(items.size(), 1u) << "command " << id << " has two items";
    const AcceleratorTable* table = findAcceleratorTable("TAVELO");
    ASSERT_NE(table, nullptr);
    std::map<int, std::set<std::string>> keysOf;
    // Collects every key text per command, so a command bound to two keys gives a set of two and
    // fails the single-key check below.
    for (int i = 0; i < table->count; ++i) keysOf[table->entries[i].id].insert(keyText(table->entries[i]));
    for (std::span<const FunctionItem> function : TrackFunctions::items) {
        for (const FunctionItem& item : function) {
            const std::string text = item.text;
            const size_t tab = text.find('\t');
            ASSERT_EQ(itemsOf[item.id].size(), 1u) << text;
            const Item& shown = *itemsOf[item.id].front();
            ASSERT_LT(size_t(item.menu), bar.size());
            // item.menu indexes the bar's titles as built (2 gives "E&xtra"), and a sub-menu
            // appends " / " and its title.
            const std::string path = bar[size_t(item.menu)] + (item.subMenu ? std::string(" / ") + item.subMenu : "");
            EXPECT_EQ(shown.path, path) << text;
            EXPECT_EQ(shown.text, trimmed(text.substr(0, tab))) << text;
            // The function's text must carry a tab before its key. With none, npos + 1 wraps to 0
            // and the whole text is compared as the key.
            EXPECT_EQ(keysOf[item.id], std::set<std::string>{trimmed(text.substr(tab + 1))}) << text;
        }
    }
}

TEST(MenuLayout, EveryAccessKeyPicksOneEntryOfItsMenu) {
    const MainMenu built = mainMenu();
    // More than ten menus are required, so an empty or unparsed table cannot pass the loop without
    // checking anything.
    ASSERT_GT(built.menus.size(), 10u);
    for (const Menu& menu : built.menus) {
        std::map<char, std::string> taken;
        for (const std::string& title : menu.titles) {
            const char key = accessKey(title);
            EXPECT_NE(key, 0) << "\"" << title << "\" in \"" << menu.path << "\" has no access key";
            // emplace keeps the first title for a key, so the message names the earlier title in a
            // clash.
            const auto [at, fresh] = taken.emplace(key, title);
            EXPECT_TRUE(fresh) << "'" << key << "' of \"" << title << "\" is also \"" << at->second << "\" in \""
                               << menu.path << "\"";
        }
    }
}

TEST(MenuLayout, EveryKeyShownInAMenuRunsItsItem) {
    const MainMenu built = mainMenu();
    const AcceleratorTable* table = findAcceleratorTable("TAVELO");
    ASSERT_NE(table, nullptr);
    std::map<std::string, std::set<int>> commandsOfKey;
    for (int i = 0; i < table->count; ++i) commandsOfKey[keyText(table->entries[i])].insert(table->entries[i].id);
    // Grouping by key text makes two entries that bind the same keys to different commands show up
    // as one key with two commands.
    for (const auto& [key, commands] : commandsOfKey) EXPECT_EQ(commands.size(), 1u) << key << " runs two commands";
    int shown = 0;
    for (const Item& item : built.items) {
        // No item's text may hold six dots in a row; this is checked on every item, before those
        // without a key are skipped.
        EXPECT_EQ(item.text.find("......"), std::string::npos) << item.text;
        if (item.key.empty()) continue;
        ++shown;
        // Indexing creates an empty set for a key the table lacks, so a shown key with no binding
        // fails, just as one bound to another command does.
        EXPECT_EQ(commandsOfKey[item.key], std::set<int>{item.id}) << item.text << " shows " << item.key;
    }
    // More than 30 items must show keys, so an empty walk or lost key texts cannot pass.
    EXPECT_GT(shown, 30);
    // Undo: the key the Parts give it and the desktop's one; redo: the desktop's two.
    EXPECT_EQ(commandsOfKey["Alt+Backspace"], std::set<int>{kUndoCommand});
    EXPECT_EQ(commandsOfKey["Ctrl+Z"], std::set<int>{kUndoCommand});
    EXPECT_EQ(commandsOfKey["Ctrl+Y"], std::set<int>{kRedoCommand});
    EXPECT_EQ(commandsOfKey["Ctrl+Shift+Z"], std::set<int>{kRedoCommand});
}

// Reads a help page from the source tree rooted at TAVELO_SOURCE_DIR. A file that is not found
// reads as "", which the page test asserts against.
std::string helpPage(const char* name) {
    std::ifstream in(std::string(TAVELO_SOURCE_DIR) + "/resources/help/" + name);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The keys page lists the menus as the program builds them: one heading per menu of the bar,
// then a row per item in the menu's order (items of a sub-menu after its name), and every key.
TEST(MenuLayout, TheKeysPageListsEveryMenuItemInOrderAndEveryKey) {
    const std::string page = helpPage("keys.html");
    ASSERT_FALSE(page.empty());
    const MainMenu built = mainMenu();
    // at only moves forward: each heading and row is searched for from where the last one was
    // found. The page must therefore list them in the walk's order, though other text may lie
    // between them.
    size_t at = 0;
    std::string heading;
    for (const Item& item : built.items) {
        // The top menu is the path up to the first " / ". For a bar-level item, find gives npos
        // and substr keeps the whole path.
        const std::string top = item.path.substr(0, item.path.find(" / "));
        // Items arrive in table order, grouped by bar menu, so a new heading is sought only when
        // the top menu changes.
        if (top != heading) {
            heading = top;
            const std::string title = "<h3>" + withoutAccess(top) + "</h3>";
            const size_t found = page.find(title, at);
            ASSERT_NE(found, std::string::npos) << title << " after offset " << at;
            at = found;
        }
        std::string name = withoutAccess(item.text);
        // A sub-menu item is listed as its sub-menu path, an arrow, then the item; top.size() + 3
        // skips "Top / ". For example, "E&xtra / &Remix Track" with "By &Note Number" gives "Remix
        // Track &rarr; By Note Number".
        if (item.path != top) name = withoutAccess(trimmed(item.path.substr(top.size() + 3))) + " &rarr; " + name;
        // The key cell holds the item's trimmed key text unchanged, and is empty for an item
        // without one. Access marks are dropped only from names.
        const std::string row = "<tr><td>" + name + "</td><td>" + item.key + "</td></tr>";
        const size_t found = page.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << " after offset " << at;
        at = found;
    }
    const AcceleratorTable* table = findAcceleratorTable("TAVELO");
    ASSERT_NE(table, nullptr);
    // Every accelerator must appear somewhere on the page, in any order, so keys without a menu
    // item are listed too.
    for (int i = 0; i < table->count; ++i) {
        const std::string key = "<td>" + keyText(table->entries[i]) + "</td>";
        EXPECT_NE(page.find(key), std::string::npos) << key;
    }
    // These further key texts must also appear anywhere on the page; the last one is matched as a
    // phrase rather than as a cell.
    for (const char* key : {"<td>Space</td>", "<td>Shift+Space</td>", "<td>Left, Right</td>", "<td>Escape</td>", "<td>F1 to F4</td>", "<td>F5 to F8</td>", "<td>F12</td>", "<td>J</td>",
                            "<td>Keypad 0</td>", "<td>Keypad Enter</td>", "<td>Keypad .</td>", "<td>Keypad *</td>",
                            "<td>Keypad /</td>", "<td>Keypad +</td>", "<td>Keypad -</td>",
                            "on the main keys: , (comma)"}) {
        EXPECT_NE(page.find(key), std::string::npos) << key;
    }
}

}  // namespace
