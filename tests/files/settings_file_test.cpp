/*
 * Checks the settings file. defaultSettings builds values from a screen size and a home folder,
 * and writeSettings stores the fields at fixed offsets between a leading and a trailing four-byte
 * tag. readSettings updates a Settings the caller passes in, field by field. A missing, foreign,
 * cut or out-of-range file leaves each field it cannot supply at the caller's value, so each test
 * presets values and compares field by field afterwards.
 */
#include "files/settings_file.h"

#include <cstring>

#include "tests/files/song_fixture.h"

namespace {

struct SettingsFileTest : ::testing::Test {
    ScratchFolder folder;
    std::string path = folder.file(kSettingsFileName);
};

// Moves every field off its default, with a negative window position to check signed storage and
// two recent names that fill the first two places.
Settings sampleSettings() {
    Settings s = defaultSettings(1920, 1080, "/home/user");
    s.portAChoice = 2, s.portBChoice = 3, s.inputChoice = 1, s.segmentsRequested = 25;
    s.firstChannelList[3] = 0, s.secondChannelList[15] = 1, s.timerDelayMs = 10;
    s.windowLeft = -8, s.windowTop = 12, s.windowWidth = 1000, s.windowHeight = 700;
    s.simpleBarDisplay = 1, s.clickAlways = 1, s.midiClick = 0, s.clockOut = 1, s.actualPosition = 1;
    s.twoBarCountIn = 1, s.chaseEvents = 1, s.resetOnStop = 1, s.faderController = 11;
    std::strcpy(s.recentFiles[0], "/music/NEW.SNG");
    std::strcpy(s.recentFiles[1], "/music/OLD.MID");
    s.zoomLevel = 3, s.showRealTimeClock = 1, s.allowDoubleClicks = 0, s.rememberFilePaths = 0;
    std::strcpy(s.folders[kMidiSaveFolder], "/export");
    return s;
}

// The member-pointer lists let one loop cover all the 16-bit words and another all the byte
// fields; strings are compared only up to their terminator.
void expectSame(const Settings& a, const Settings& b) {
    const int16_t Settings::*words[] = {&Settings::portAChoice, &Settings::portBChoice, &Settings::inputChoice,
                                        &Settings::segmentsRequested, &Settings::timerDelayMs, &Settings::windowLeft,
                                        &Settings::windowTop, &Settings::windowWidth, &Settings::windowHeight,
                                        &Settings::zoomLevel};
    for (auto word : words) EXPECT_EQ(a.*word, b.*word);
    const uint8_t Settings::*flags[] = {&Settings::simpleBarDisplay, &Settings::clickAlways, &Settings::midiClick,
                                        &Settings::clockOut, &Settings::actualPosition, &Settings::twoBarCountIn,
                                        &Settings::chaseEvents, &Settings::resetOnStop, &Settings::faderController,
                                        &Settings::showRealTimeClock, &Settings::allowDoubleClicks,
                                        &Settings::rememberFilePaths};
    for (auto flag : flags) EXPECT_EQ(a.*flag, b.*flag);
    for (int c = 0; c < kSettingsChannels; ++c) {
        EXPECT_EQ(a.firstChannelList[c], b.firstChannelList[c]) << c;
        EXPECT_EQ(a.secondChannelList[c], b.secondChannelList[c]) << c;
    }
    for (int i = 0; i < kRecentFileCount; ++i) EXPECT_STREQ(a.recentFiles[i], b.recentFiles[i]) << i;
    for (int i = 0; i < kFolderCount; ++i) EXPECT_STREQ(a.folders[i], b.folders[i]) << i;
}

TEST(SettingsDefaults, AsAFreshStart) {
    Settings s = defaultSettings(1280, 1024, "/work");
    EXPECT_EQ(s.portAChoice, 0);
    EXPECT_EQ(s.portBChoice, 0);
    EXPECT_EQ(s.inputChoice, 0);
    EXPECT_EQ(s.segmentsRequested, 10);
    for (int c = 0; c < 16; ++c) {
        // Only index 9 of the first channel list is unmarked by default, and the second list is
        // entirely unmarked.
        EXPECT_EQ(s.firstChannelList[c], c == 9 ? 0 : 1) << c;
        EXPECT_EQ(s.secondChannelList[c], 0) << c;
    }
    EXPECT_EQ(s.timerDelayMs, 6);
    EXPECT_EQ(s.windowLeft, 0);
    EXPECT_EQ(s.windowTop, 0);
    EXPECT_EQ(s.windowWidth, 1280);
    EXPECT_EQ(s.windowHeight, 1024);
    const uint8_t on[] = {s.midiClick, s.allowDoubleClicks, s.rememberFilePaths};
    const uint8_t off[] = {s.simpleBarDisplay, s.clickAlways, s.clockOut, s.actualPosition,
                           s.twoBarCountIn, s.chaseEvents, s.resetOnStop, s.showRealTimeClock};
    for (uint8_t flag : on) EXPECT_EQ(flag, 1);
    for (uint8_t flag : off) EXPECT_EQ(flag, 0);
    EXPECT_EQ(s.faderController, 7);
    EXPECT_EQ(s.zoomLevel, -1);
    for (const char* name : s.recentFiles) EXPECT_STREQ(name, "");
    // Every folder starts at the home folder that was passed in.
    for (const char* f : s.folders) EXPECT_STREQ(f, "/work");
}

TEST_F(SettingsFileTest, WriteThenReadGivesTheSameSettings) {
    const Settings written = sampleSettings();
    ASSERT_TRUE(writeSettings(path.c_str(), written));
    // Reading into different defaults means a field the file failed to carry would show the wrong
    // value.
    Settings read = defaultSettings(800, 600, "/elsewhere");
    readSettings(path.c_str(), read);
    expectSame(read, written);
}

TEST_F(SettingsFileTest, Layout) {
    ASSERT_TRUE(writeSettings(path.c_str(), sampleSettings()));
    std::vector<uint8_t> b = readBytes(path);
    const struct {
        size_t offset;
        std::vector<uint8_t> expected;
    } cases[] = {
        {0, {0x9E, 0x6B, 0xC2, 0x00, 2, 0, 3, 0, 1, 0, 25, 0}},
        {12 + 2 * 3, {0, 0, 1, 0}},           // channel 4 unmarked in the first list
        {44 + 2 * 15, {1, 0}},                // channel 16 marked in the second list
        {76, {10, 0, 0, 0, 0xF8, 0xFF, 12, 0, 0xE8, 0x03, 0xBC, 0x02}},
        {88, {1, 1, 0, 1, 1, 1, 1, 1, 11}},
        {97, {'/', 'm', 'u', 's', 'i', 'c', '/', 'N', 'E', 'W', '.', 'S', 'N', 'G', 0}},
        // six empty places, then zoom 3 and the three preferences
        {97 + 15 + 15, {0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(c.offset), b.begin() + long(c.offset + c.expected.size())),
                  c.expected)
            << "offset " << c.offset;
    size_t folders = 97 + 15 + 15 + 6 + 2 + 3 + 195;
    // The folders are packed strings, and sizeof includes the last terminator; after them come
    // only the four tag bytes.
    const char expectedFolders[] = "/home/user\0/home/user\0/home/user\0/export";
    EXPECT_EQ(std::memcmp(b.data() + folders, expectedFolders, sizeof expectedFolders), 0);
    EXPECT_EQ(b.size(), folders + sizeof expectedFolders + 4);
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 4, b.end()), (std::vector<uint8_t>{0x9E, 0x6B, 0xC2, 0x00}));
}

TEST_F(SettingsFileTest, MissingOrForeignFileKeepsEveryValue) {
    const Settings before = defaultSettings(640, 480, "/x");
    Settings s = before;
    readSettings(folder.file("NONE.SET").c_str(), s);
    expectSame(s, before);
    // The tag differs here only in its fourth byte, and that alone is enough to leave every value
    // untouched.
    writeBytes(path, {0x9E, 0x6B, 0xC2, 0x01, 5, 0, 5, 0});
    readSettings(path.c_str(), s);
    expectSame(s, before);
}

// A file cut anywhere keeps the values of the fields it no longer holds.
TEST_F(SettingsFileTest, TruncatedFileKeepsTheLaterDefaults) {
    const Settings written = sampleSettings();
    ASSERT_TRUE(writeSettings(path.c_str(), written));
    const std::vector<uint8_t> whole = readBytes(path);
    const Settings defaults = defaultSettings(800, 600, "/d");
    const struct {
        size_t length;
        bool timerFromFile;
        bool windowFromFile;
        bool zoomFromFile;
        bool lastFolderFromFile;
    } cases[] = {
        {10, false, false, false, false}, {78, true, false, false, false}, {88, true, true, false, false},
        {97 + 20, true, true, false, false}, {whole.size() - 6, true, true, true, false},
        {whole.size() - 4, true, true, true, true},
    };
    for (const auto& c : cases) {
        writeBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.length)));
        Settings s = defaults;
        readSettings(path.c_str(), s);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(s.portAChoice, written.portAChoice);
        EXPECT_EQ(s.timerDelayMs, c.timerFromFile ? written.timerDelayMs : defaults.timerDelayMs);
        EXPECT_EQ(s.windowHeight, c.windowFromFile ? written.windowHeight : defaults.windowHeight);
        EXPECT_EQ(s.zoomLevel, c.zoomFromFile ? written.zoomLevel : defaults.zoomLevel);
        EXPECT_STREQ(s.folders[kMidiSaveFolder], c.lastFolderFromFile ? "/export" : "/d");
    }
}

TEST_F(SettingsFileTest, LongNamesAreCutAndTheRestSkipped) {
    Settings written = sampleSettings();
    ASSERT_TRUE(writeSettings(path.c_str(), written));
    std::vector<uint8_t> b = readBytes(path);
    // Lengthen the first recent name to 120 characters and the last folder to 200.
    std::string longName(120, 'n');
    // The new file keeps the first 97 bytes, then the 120-character name, then everything from the
    // original first name's terminator up to the last folder, then a 200-character folder, its
    // zero and the tag.
    std::vector<uint8_t> bytes(b.begin(), b.begin() + 97);
    bytes.insert(bytes.end(), longName.begin(), longName.end());
    auto afterFirst = b.begin() + 97 + 15;
    auto lastFolder = b.end() - 4 - 8;  // "/export" and its 0
    bytes.insert(bytes.end(), afterFirst - 1, lastFolder);
    std::string longFolder(200, 'f');
    bytes.insert(bytes.end(), longFolder.begin(), longFolder.end());
    bytes.insert(bytes.end(), {0, 0x9E, 0x6B, 0xC2, 0x00});
    writeBytes(path, bytes);

    Settings s = defaultSettings(800, 600, "/d");
    readSettings(path.c_str(), s);
    // Overlong strings are kept to their first 89 and 159 characters, and the rest up to the
    // terminator is skipped, so the fields after them are still read from the right place.
    EXPECT_EQ(std::string(s.recentFiles[0]), std::string(89, 'n'));
    EXPECT_STREQ(s.recentFiles[1], "/music/OLD.MID");
    EXPECT_EQ(s.zoomLevel, 3);
    EXPECT_EQ(std::string(s.folders[kMidiSaveFolder]), std::string(159, 'f'));
    EXPECT_STREQ(s.folders[kSongSaveFolder], "/home/user");
}

TEST_F(SettingsFileTest, ValuesOutOfRangeKeepTheirDefaults) {
    Settings written = sampleSettings();
    written.timerDelayMs = 0;
    written.zoomLevel = 9;
    written.faderController = 200;
    ASSERT_TRUE(writeSettings(path.c_str(), written));
    Settings s = defaultSettings(800, 600, "/d");
    readSettings(path.c_str(), s);
    // Timer 0, zoom 9 and fader 200 fall back to 6, -1 and 7, while segmentsRequested from the
    // same file is still read, so one bad field doesn't stop the rest.
    EXPECT_EQ(s.timerDelayMs, 6);
    EXPECT_EQ(s.zoomLevel, -1);
    EXPECT_EQ(s.faderController, 7);
    EXPECT_EQ(s.segmentsRequested, 25);
}

}  // namespace
