#include <array>
#include <cstring>

#include "platform/ui/keys.h"
#include "platform/ui/menu.h"

namespace {

using K = MenuEntryKind;

constexpr MenuEntry kMainMenu[] = {
    {K::Popup, "&File", 0},
    {K::Item, "&Load Song...\tCtrl+O", 1101},
    {K::Item, "&Save Song...\tCtrl+S", 1102},
    {K::Separator, "", 0},
    {K::Item, "L&oad MIDI File...\tCtrl+Shift+O", 1105},
    {K::Item, "S&ave MIDI File...\tCtrl+Shift+S", 1106},
    {K::Separator, "", 0},
    {K::Item, "Load &Pattern...", 1107},
    {K::Item, "Save Patt&ern...", 1108},
    {K::Item, "Load &Track...", 1109},
    {K::Item, "Save T&rack...", 1110},
    {K::Separator, "", 0},
    {K::Item, "&Clear Song...\tCtrl+N", 1201},
    {K::Separator, "", 0},
    {K::Item, "A&bout...", 1120},
    {K::Item, "&Quit...\tCtrl+Q", 1},
    {K::EndPopup, "", 0},

    {K::Popup, "F&unctions", 0},
    {K::Item, "&Modify Track...\tM", 2101},
    {K::Item, "&Copy Track...\tShift+C", 2102},
    {K::Item, "C&opy Pattern...\tShift+Y", 2103},
    {K::Item, "&Push Track...\tShift+P", 2104},
    {K::Separator, "", 0},
    {K::Item, "&Delete Events...\tD", 2105},
    {K::Item, "&Keep Events...\tK", 2106},
    {K::Item, "&Transform Events...\tH", 2107},
    {K::Separator, "", 0},
    {K::Popup, "T&welve Tone Technics", 0},
    {K::Item, "&Mirror Pitches...\tShift+V", 2109},
    {K::Item, "&Reverse Pitches\tShift+Z", 2110},
    {K::EndPopup, "", 0},
    {K::Item, "Copy Track &Segment...\tShift+X", 2111},
    {K::Item, "Copy Pattern S&egment...\tShift+H", 2112},
    {K::EndPopup, "", 0},

    {K::Popup, "E&xtra", 0},
    {K::Item, "&Check Track\tX", 3102},
    {K::Item, "Check Note &Overlap\tO", 3103},
    {K::Item, "Change Note &Length...\tShift+L", 3104},
    {K::Item, "Freeze &Quantize\tF", 3105},
    {K::Item, "Freeze &Track Parameters\tShift+F", 3106},
    {K::Separator, "", 0},
    {K::Item, "&Insert Measures...\tShift+I", 3107},
    {K::Item, "&Delete Measures...\tShift+D", 3108},
    {K::Separator, "", 0},
    {K::Item, "&Mixdown 24 Tracks \tShift+M", 3109},
    {K::Popup, "&Remix Track", 0},
    {K::Item, "By &Note Number \tR", 3110},
    {K::Item, "By &Channel \tShift+R", 3111},
    {K::EndPopup, "", 0},
    {K::EndPopup, "", 0},

    {K::Popup, "&Editors", 0},
    {K::Item, "&Event Editor\tE", 3213},
    {K::Item, "&Grid Editor\tG", 3214},
    {K::Item, "&Tempo Track Editor\tShift+T", 3203},
    {K::Item, "&Signature Track Editor\tShift+W", 3204},
    {K::Separator, "", 0},
    {K::Popup, "Select &Notes", 0},
    {K::Item, "&All", 3217},
    {K::Item, "&Toggle", 3218},
    {K::Item, "&Following", 3219},
    {K::Item, "&Equal Pitch", 3220},
    {K::Item, "&Lower/Same Pitch", 3221},
    {K::EndPopup, "", 0},
    {K::EndPopup, "", 0},

    {K::Popup, "&Options", 0},
    {K::Item, "&MIDI / Memory Setup...\tShift+S", 3101},
    {K::Item, "&Overall Settings...\tV", 3201},
    {K::Item, "&Quantize Settings...\tShift+U", 3202},
    {K::Item, "&Internal Recording...\tI", 3205},
    {K::Item, "&Full Volume", 3206},
    {K::Item, "&Note Pad\tShift+N", 3207},
    {K::Separator, "", 0},
    {K::Popup, "S&ynchronisation", 0},
    {K::Item, "&Internal", 3211},
    {K::Item, "&External", 3212},
    {K::EndPopup, "", 0},
    {K::Popup, "&Preferences", 0},
    {K::Item, "&MIDI Click", 3301},
    {K::Item, "&Click Always", 3302},
    {K::Item, "C&lock/SPP Out", 3303},
    {K::Item, "&Reset On Stop", 3305},
    {K::Item, "&Actual Position", 3306},
    {K::Item, "&2 Bar count-in", 3307},
    {K::Item, "C&hase Events", 3308},
    {K::Item, "&Simple Bardisplay", 3309},
    {K::Item, "Sh&ow Real Time Clock", 3310},
    {K::Item, "Allow &Double Clicks", 3311},
    {K::Item, "R&emember File Paths", 3312},
    {K::EndPopup, "", 0},
    {K::Popup, "&Zoom Program", 0},
    {K::Item, "&1  640*480", 3228},
    {K::Item, "&2  800*600", 3229},
    {K::Item, "&3  1024*768", 3230},
    {K::Item, "&4  1152*864", 3231},
    {K::Item, "&5  1280*1024", 3232},
    {K::Item, "&6  1600*1200", 3233},
    {K::EndPopup, "", 0},
    {K::Item, "&Default Window Size / Position", 3210},
    {K::EndPopup, "", 0},

    {K::Popup, "&Help", 0},
    {K::Item, "&Index", 1112},
    {K::Item, "&Tutorial", 1113},
    {K::Item, "&Using Help", 1111},
    {K::EndPopup, "", 0},
};

constexpr MenuEntry kQuantMenu[] = {
    {K::Popup, "Quantize", 0},
    {K::Item, "NO", 4000},
    {K::Item, " 48", 4048},
    {K::Item, " 32", 4032},
    {K::Item, " 24", 4024},
    {K::Item, " 16", 4016},
    {K::Item, " 12", 4012},
    {K::Item, "  8", 4008},
    {K::Item, "  6", 4006},
    {K::Item, "  4", 4004},
    {K::EndPopup, "", 0},
};

constexpr const char* kGmFamilies[16] = {
    "Piano",     "Chromatic Percussion", "Organ",         "Guitar",
    "Bass",      "Strings",              "Ensemble",      "Brass",
    "Reed",      "Pipe",                 "Synth Lead",    "Synth Pad",
    "Synth Effects", "Ethnic",           "Percussive",    "Sound Effects",
};

// Items 101 to 228 in sixteen families of eight; their texts are replaced by the
// instrument names when the window is created.
constexpr auto buildGmMenu() {
    std::array<MenuEntry, 2 + 16 * 10> entries{};
    int n = 0;
    entries[n++] = {K::Popup, "General MIDI", 0};
    for (int family = 0; family < 16; ++family) {
        entries[n++] = {K::Popup, kGmFamilies[family], 0};
        for (int i = 0; i < 8; ++i) {
            entries[n++] = {K::Item, "", 101 + family * 8 + i};
        }
        entries[n++] = {K::EndPopup, "", 0};
    }
    entries[n++] = {K::EndPopup, "", 0};
    return entries;
}

constexpr auto kGmMenu = buildGmMenu();

constexpr MenuResource kMenus[] = {
    {"MAIN_MENU", kMainMenu, static_cast<int>(std::size(kMainMenu))},
    {"QUANT_MENU", kQuantMenu, static_cast<int>(std::size(kQuantMenu))},
    {"GM_MENU", kGmMenu.data(), static_cast<int>(kGmMenu.size())},
};

constexpr int kShift = kModShift;
constexpr int kCtrl = kModControl;

constexpr Accelerator kTaveloKeys[] = {
    {'Q', kCtrl, 1},
    {'O', kCtrl, 1101},
    {'S', kCtrl, 1102},
    {'O', kCtrl | kShift, 1105},
    {'S', kCtrl | kShift, 1106},
    {'N', kCtrl, 1201},
    {'M', 0, 2101},
    {'C', kShift, 2102},
    {'Y', kShift, 2103},
    {'P', kShift, 2104},
    {'D', 0, 2105},
    {'K', 0, 2106},
    {'H', 0, 2107},
    {kKeyBackspace, kModAlt, 2108},
    {'Z', kCtrl, 2108},
    {'V', kShift, 2109},
    {'Z', kShift, 2110},
    {'X', kShift, 2111},
    {'H', kShift, 2112},
    {'S', kShift, 3101},
    {'X', 0, 3102},
    {'O', 0, 3103},
    {'L', kShift, 3104},
    {'F', 0, 3105},
    {'F', kShift, 3106},
    {'I', kShift, 3107},
    {'D', kShift, 3108},
    {'M', kShift, 3109},
    {'R', 0, 3110},
    {'R', kShift, 3111},
    {'V', 0, 3201},
    {'U', kShift, 3202},
    {'T', kShift, 3203},
    {'W', kShift, 3204},
    {'I', 0, 3205},
    {'N', kShift, 3207},
    {'E', 0, 3213},
    {'G', 0, 3214},
};

constexpr AcceleratorTable kAcceleratorTables[] = {
    {"TAVELO", kTaveloKeys, static_cast<int>(std::size(kTaveloKeys))},
};

}  // namespace

const MenuResource* findMenuResource(const char* name) {
    for (const MenuResource& menu : kMenus) {
        if (std::strcmp(menu.name, name) == 0) return &menu;
    }
    return nullptr;
}

const AcceleratorTable* findAcceleratorTable(const char* name) {
    for (const AcceleratorTable& table : kAcceleratorTables) {
        if (std::strcmp(table.name, name) == 0) return &table;
    }
    return nullptr;
}
