/*
 * Keeps the program's menu and key tables and finds them by name. The main menu and the program's
 * keys are built-in arrays handed out as spans for the program to complete. The quantize and
 * General MIDI pop-ups sit in a built-in list. Menus and key tables added at run time go into two
 * lists held by address, where a new table replaces any of the same name. Added menus are searched
 * before the built-in ones, and key tables are found only among the added ones.
 */
#include "resources/main_menu_parts.h"

#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "resources/command_ids.h"

namespace {

using K = MenuEntryKind;

// The Functions and Extra pop-ups are left empty for the program to fill; the text after a tab
// names the key that kTaveloKeys binds to the same command, as Ctrl+O here and {'O', kCtrl} there.
constexpr MenuEntry kMainMenu[] = {
    {K::Popup, "&File", 0},
    {K::Item, "&Load Song...\tCtrl+O", kLoadSongCommand},
    {K::Item, "&Save Song...\tCtrl+S", kSaveSongCommand},
    {K::Separator, "", 0},
    {K::Item, "L&oad MIDI File...\tCtrl+Shift+O", kLoadMidiCommand},
    {K::Item, "S&ave MIDI File...\tCtrl+Shift+S", kSaveMidiCommand},
    {K::Separator, "", 0},
    {K::Item, "Load &Pattern...", kLoadPatternCommand},
    {K::Item, "Save Patt&ern...", kSavePatternCommand},
    {K::Item, "Load &Track...", kLoadTrackCommand},
    {K::Item, "Save T&rack...", kSaveTrackCommand},
    {K::Separator, "", 0},
    {K::Item, "&Clear Song...\tCtrl+N", kClearSongCommand},
    {K::Separator, "", 0},
    {K::Item, "A&bout...", kAboutCommand},
    {K::Item, "&Quit...\tCtrl+Q", kQuitCommand},
    {K::EndPopup, "", 0},

    // The track functions' items fill these two (the program adds them at start-up).
    {K::Popup, "F&unctions", 0},
    {K::EndPopup, "", 0},

    {K::Popup, "E&xtra", 0},
    {K::EndPopup, "", 0},

    {K::Popup, "&Editors", 0},
    // Their texts name what the next undo and redo bring back.
    {K::Item, "&Undo\tCtrl+Z", kUndoCommand},
    {K::Item, "&Redo\tCtrl+Y", kRedoCommand},
    {K::Separator, "", 0},
    {K::Item, "&Event Editor\tE", kEventEditorCommand},
    {K::Item, "&Grid Editor\tG", kGridEditorCommand},
    {K::Item, "&Tempo Track Editor\tShift+T", kTempoTrackEditorCommand},
    {K::Item, "&Signature Track Editor\tShift+W", kSignatureTrackEditorCommand},
    {K::Separator, "", 0},
    {K::Popup, "Select &Notes", 0},
    {K::Item, "&All", kFirstSelectNotes},
    {K::Item, "&Toggle", kFirstSelectNotes + 1},
    {K::Item, "&Following", kFirstSelectNotes + 2},
    {K::Item, "&Equal Pitch", kFirstSelectNotes + 3},
    {K::Item, "&Lower/Same Pitch", kLastSelectNotes},
    {K::EndPopup, "", 0},
    {K::EndPopup, "", 0},

    {K::Popup, "&Options", 0},
    {K::Item, "&MIDI / Memory Setup...\tShift+S", kMidiSetupCommand},
    {K::Item, "&Overall Settings...\tV", kOverallSettingsCommand},
    {K::Item, "&Quantize Settings...\tShift+U", kQuantizeSettingsCommand},
    {K::Item, "&Internal Recording...\tI", kInternalRecordingCommand},
    {K::Item, "&Full Volume", kFullVolumeCommand},
    {K::Item, "&Note Pad\tShift+N", kNotePadCommand},
    {K::Separator, "", 0},
    {K::Popup, "S&ynchronisation", 0},
    {K::Item, "&Internal", kSyncInternalCommand},
    {K::Item, "&External", kSyncExternalCommand},
    {K::EndPopup, "", 0},
    {K::Popup, "&Preferences", 0},
    {K::Item, "&MIDI Click", kMidiClickCommand},
    {K::Item, "&Click Always", kClickAlwaysCommand},
    {K::Item, "C&lock/SPP Out", kClockOutCommand},
    {K::Item, "&Reset On Stop", kResetOnStopCommand},
    {K::Item, "&Actual Position", kActualPositionCommand},
    {K::Item, "&2 Bar count-in", kTwoBarCountInCommand},
    {K::Item, "C&hase Events", kChaseEventsCommand},
    {K::Item, "&Simple Bardisplay", kSimpleBarDisplayCommand},
    {K::Item, "Sh&ow Real Time Clock", kShowClockCommand},
    {K::Item, "Allow &Double Clicks", kDoubleClicksCommand},
    {K::Item, "R&emember File Paths", kRememberPathsCommand},
    {K::EndPopup, "", 0},
    {K::Popup, "&Zoom Program", 0},
    {K::Item, "&1  640*480", kFirstZoomCommand},
    {K::Item, "&2  800*600", kFirstZoomCommand + 1},
    {K::Item, "&3  1024*768", kFirstZoomCommand + 2},
    {K::Item, "&4  1152*864", kFirstZoomCommand + 3},
    {K::Item, "&5  1280*1024", kFirstZoomCommand + 4},
    {K::Item, "&6  1600*1200", kLastZoomCommand},
    {K::EndPopup, "", 0},
    {K::Item, "&Default Window Size / Position", kDefaultWindowCommand},
    {K::EndPopup, "", 0},

    {K::Popup, "&Help", 0},
    {K::Item, "&Index", kHelpIndexCommand},
    {K::Item, "&Tutorial", kTutorialCommand},
    {K::Item, "&Using Help", kUsingHelpCommand},
    {K::EndPopup, "", 0},
};

// Each id is kQuantizeCommandBase plus the value it shows: " 16" gives 4016, and NO gives 4000,
// the base itself, which stands for no quantize.
constexpr MenuEntry kQuantMenu[] = {
    {K::Popup, "Quantize", 0},
    {K::Item, "NO", kQuantizeCommandBase},
    {K::Item, " 48", kQuantizeCommandBase + 48},
    {K::Item, " 32", kQuantizeCommandBase + 32},
    {K::Item, " 24", kQuantizeCommandBase + 24},
    {K::Item, " 16", kQuantizeCommandBase + 16},
    {K::Item, " 12", kQuantizeCommandBase + 12},
    {K::Item, "  8", kQuantizeCommandBase + 8},
    {K::Item, "  6", kQuantizeCommandBase + 6},
    {K::Item, "  4", kQuantizeCommandBase + 4},
    {K::EndPopup, "", 0},
};

// Family names in the order of their id blocks: family f owns ids 101 + 8f to 108 + 8f, so Bass (f
// = 4) holds 133 to 140.
constexpr const char* kGmFamilies[16] = {
    "Piano",     "Chromatic Percussion", "Organ",         "Guitar",
    "Bass",      "Strings",              "Ensemble",      "Brass",
    "Reed",      "Pipe",                 "Synth Lead",    "Synth Pad",
    "Synth Effects", "Ethnic",           "Percussive",    "Sound Effects",
};

// Items 101 to 228 in sixteen families of eight; their texts are replaced by the
// instrument names when the window is created.
constexpr auto buildGmMenu() {
    // Room for exactly what the loops write: the outer popup and its end, plus a popup, eight
    // items and an end for each of sixteen families, 2 + 16 * 10 = 162, and n ends at 162.
    std::array<MenuEntry, 2 + 16 * 10> entries{};
    int n = 0;
    entries[n++] = {K::Popup, "General MIDI", 0};
    for (int family = 0; family < 16; ++family) {
        entries[n++] = {K::Popup, kGmFamilies[family], 0};
        for (int i = 0; i < 8; ++i) {
            // Ids run on across families: family 2, item 3 gets 101 + 16 + 3 = 120, and the last,
            // family 15 item 7, gets 101 + 120 + 7 = 228, kLastGeneralMidiCommand.
            entries[n++] = {K::Item, "", kFirstGeneralMidiCommand + family * 8 + i};
        }
        entries[n++] = {K::EndPopup, "", 0};
    }
    entries[n++] = {K::EndPopup, "", 0};
    return entries;
}

// Built at compile time into a constexpr array, so kMenus can point into it for the whole run.
constexpr auto kGmMenu = buildGmMenu();

// Searched only after the added menus, so an added menu of the same name takes precedence.
constexpr MenuResource kMenus[] = {
    {"QUANT_MENU", kQuantMenu, static_cast<int>(std::size(kQuantMenu))},
    {"GM_MENU", kGmMenu.data(), static_cast<int>(kGmMenu.size())},
};

// The keys of the menu items and commands that are no track function.
constexpr int kShift = kModShift;
constexpr int kCtrl = kModControl;

// Undo and Redo each have two keys: Alt+Backspace and Ctrl+Z undo, Ctrl+Y and Ctrl+Shift+Z redo.
// This table sits in no lookup list; it reaches the program only through programKeyParts.
constexpr Accelerator kTaveloKeys[] = {
    {'Q', kCtrl, kQuitCommand},
    {'O', kCtrl, kLoadSongCommand},
    {'S', kCtrl, kSaveSongCommand},
    {'O', kCtrl | kShift, kLoadMidiCommand},
    {'S', kCtrl | kShift, kSaveMidiCommand},
    {'N', kCtrl, kClearSongCommand},
    {kKeyBackspace, kModAlt, kUndoCommand},
    {'Z', kCtrl, kUndoCommand},
    {'Y', kCtrl, kRedoCommand},
    {'Z', kCtrl | kShift, kRedoCommand},
    {'S', kShift, kMidiSetupCommand},
    {'V', 0, kOverallSettingsCommand},
    {'U', kShift, kQuantizeSettingsCommand},
    {'T', kShift, kTempoTrackEditorCommand},
    {'W', kShift, kSignatureTrackEditorCommand},
    {'I', 0, kInternalRecordingCommand},
    {'N', kShift, kNotePadCommand},
    {'E', 0, kEventEditorCommand},
    {'G', 0, kGridEditorCommand},
};


// A function-local static, constructed on first use, so a menu can be added or looked up from any
// point in the run.
std::vector<const MenuResource*>& addedMenus() {
    static std::vector<const MenuResource*> menus;
    return menus;
}

// Starts empty: findAcceleratorTable finds nothing until a table is added.
std::vector<const AcceleratorTable*>& addedKeys() {
    static std::vector<const AcceleratorTable*> tables;
    return tables;
}

// Puts a table in the list, in place of one of the same name.
template <typename Table>
void addNamed(std::vector<const Table*>& tables, const Table& table) {
    // Iterating by reference lets a match be replaced in place, so a re-added name keeps its place
    // in the search order and never appears twice.
    for (const Table*& known : tables) {
        if (std::strcmp(known->name, table.name) == 0) return void(known = &table);
    }
    // Only the address is kept, so the table must stay alive for as long as it may be found.
    tables.push_back(&table);
}

}  // namespace

std::span<const MenuEntry> mainMenuParts() { return kMainMenu; }
std::span<const Accelerator> programKeyParts() { return kTaveloKeys; }

void addMenuResource(const MenuResource& menu) { addNamed(addedMenus(), menu); }
void addAcceleratorTable(const AcceleratorTable& table) { addNamed(addedKeys(), table); }

// Returns null when neither the added list nor the built-in one holds the name.
const MenuResource* findMenuResource(const char* name) {
    for (const MenuResource* menu : addedMenus()) {
        if (std::strcmp(menu->name, name) == 0) return menu;
    }
    for (const MenuResource& menu : kMenus) {
        if (std::strcmp(menu.name, name) == 0) return &menu;
    }
    return nullptr;
}

const AcceleratorTable* findAcceleratorTable(const char* name) {
    for (const AcceleratorTable* table : addedKeys()) {
        if (std::strcmp(table->name, name) == 0) return table;
    }
    return nullptr;
}
