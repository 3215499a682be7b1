/*
 * Reads and writes the settings file as a fixed sequence of little-endian words, single bytes and
 * zero-terminated strings behind a signature. readSettings and writeSettings walk the same field
 * order, skipping or zero-filling the reserved gaps, so a change to one must be made in the other
 * as well. Reading goes through SettingsReader. Afterwards, each range-checked field that came out
 * of range gets its old value back.
 */
#include "files/settings_file.h"

#include <cstring>

#include "files/file_buffer.h"
#include "files/little_endian.h"

namespace {

constexpr int16_t kDefaultSegments = 10;
constexpr int16_t kDefaultTimerDelay = 6;
constexpr uint8_t kDefaultFaderController = 7;
constexpr uint8_t kMaxController = 127;
constexpr int16_t kZoomNotChosen = -1;
constexpr int16_t kMaxZoomLevel = 5;
constexpr int kDrumChannel = 9;  // channel 10
constexpr uint32_t kReservedAfterTimer = 2;
constexpr uint32_t kReservedAfterPreferences = 195;

void putWord(int value) {
    uint8_t b[2];
    put16(b, uint32_t(value));
    putBytes(b, sizeof b);
}

void putString(const char* text, size_t capacity) {
    static const uint8_t terminator = 0;
    // strnlen stops at capacity - 1, so a name filling its place is cut to leave room for the
    // terminator. For recent files, at most 89 characters and the 0 are written.
    putBytes(text, uint32_t(strnlen(text, capacity - 1)));
    putBytes(&terminator, 1);
}

// Reads field by field; after the first short read every later field keeps its value.
struct SettingsReader {
    bool ended = false;

    bool bytes(void* to, uint32_t count) {
        // getBytes is not called again after the first failure.
        if (!ended && !getBytes(to, count)) ended = true;
        return !ended;
    }
    void word(int16_t& field) {
        uint8_t b[2];
        // The word is kept as int16_t, so 0xFFFF reads as -1, the zoom level's not-chosen value.
        if (bytes(b, 2)) field = int16_t(get16(b));
    }
    void byte(uint8_t& field) {
        uint8_t b;
        if (bytes(&b, 1)) field = b;
    }
    void skip(uint32_t count) {
        if (!ended && !skipBytes(count)) ended = true;
    }
    // A zero-terminated string cut at capacity - 1 characters; one the file ends in keeps
    // the old value.
    void string(char* field, size_t capacity) {
        // Sized for the larger capacity, so both kinds of string fit.
        char text[kFolderBytes > kRecentNameBytes ? kFolderBytes : kRecentNameBytes];
        size_t length = 0;
        char c = 0;
        // length + 1 < capacity leaves one byte for the 0. For example, capacity 90 keeps 89
        // characters and reads the rest away.
        while (bytes(&c, 1) && c != 0)
            if (length + 1 < capacity) text[length++] = c;
        if (ended) return;
        // Zeroing the whole field leaves the copied text terminated.
        std::memset(field, 0, capacity);
        std::memcpy(field, text, length);
    }
};

void keepIfOutside(int16_t& field, int16_t old, int low, int high) {
    if (field < low || field > high) field = old;
}

}  // namespace

Settings defaultSettings(int screenWidth, int screenHeight, const char* currentFolder) {
    Settings s{};
    s.segmentsRequested = kDefaultSegments;
    // Every channel starts marked in the first list except the drum channel.
    for (int c = 0; c < kSettingsChannels; ++c) s.firstChannelList[c] = c == kDrumChannel ? 0 : 1;
    s.timerDelayMs = kDefaultTimerDelay;
    s.windowWidth = int16_t(screenWidth);
    s.windowHeight = int16_t(screenHeight);
    s.midiClick = 1;
    s.faderController = kDefaultFaderController;
    s.zoomLevel = kZoomNotChosen;
    s.allowDoubleClicks = 1;
    s.rememberFilePaths = 1;
    for (char* folder : s.folders) {
        std::strncpy(folder, currentFolder, kFolderBytes - 1);
        // strncpy leaves no terminator when the folder has 159 or more characters, so the last
        // byte is set to 0.
        folder[kFolderBytes - 1] = 0;
    }
    return s;
}

void readSettings(const char* path, Settings& settings) {
    if (!openFile(path)) return;
    uint8_t signature[4];
    if (!getBytes(signature, 4) || get32(signature) != kSettingsSignature) {
        closeFile();
        return;
    }
    // These are the values before reading, which keepIfOutside and the controller check restore.
    const Settings old = settings;
    SettingsReader in;
    in.word(settings.portAChoice);
    in.word(settings.portBChoice);
    in.word(settings.inputChoice);
    in.word(settings.segmentsRequested);
    for (int16_t& marked : settings.firstChannelList) in.word(marked);
    for (int16_t& marked : settings.secondChannelList) in.word(marked);
    in.word(settings.timerDelayMs);
    in.skip(kReservedAfterTimer);
    in.word(settings.windowLeft);
    in.word(settings.windowTop);
    in.word(settings.windowWidth);
    in.word(settings.windowHeight);
    // Must match the flag order in writeSettings.
    for (uint8_t* flag : {&settings.simpleBarDisplay, &settings.clickAlways, &settings.midiClick, &settings.clockOut,
                          &settings.actualPosition, &settings.twoBarCountIn, &settings.chaseEvents,
                          &settings.resetOnStop, &settings.faderController})
        in.byte(*flag);
    for (char* name : settings.recentFiles) in.string(name, kRecentNameBytes);
    in.word(settings.zoomLevel);
    in.byte(settings.showRealTimeClock);
    in.byte(settings.allowDoubleClicks);
    in.byte(settings.rememberFilePaths);
    in.skip(kReservedAfterPreferences);
    for (char* folder : settings.folders) in.string(folder, kFolderBytes);
    closeFile();

    // The timer period, the mixer controller and the zoom level index tables or drive the
    // engine; a value out of range keeps the one before.
    keepIfOutside(settings.timerDelayMs, old.timerDelayMs, kMinTimerDelayMs, kMaxTimerDelayMs);
    keepIfOutside(settings.zoomLevel, old.zoomLevel, kZoomNotChosen, kMaxZoomLevel);
    // The field is unsigned, so only the upper bound needs checking; for example, 200 reverts to
    // the old controller.
    if (settings.faderController > kMaxController) settings.faderController = old.faderController;
}

bool writeSettings(const char* path, const Settings& settings) {
    if (!createFile(path)) return false;
    uint8_t signature[4];
    put32(signature, kSettingsSignature);
    putBytes(signature, sizeof signature);
    putWord(settings.portAChoice);
    putWord(settings.portBChoice);
    putWord(settings.inputChoice);
    putWord(settings.segmentsRequested);
    for (int16_t marked : settings.firstChannelList) putWord(marked);
    for (int16_t marked : settings.secondChannelList) putWord(marked);
    putWord(settings.timerDelayMs);
    // The two reserved bytes after the timer period, which readSettings skips.
    putWord(0);
    putWord(settings.windowLeft);
    putWord(settings.windowTop);
    putWord(settings.windowWidth);
    putWord(settings.windowHeight);
    for (uint8_t flag : {settings.simpleBarDisplay, settings.clickAlways, settings.midiClick, settings.clockOut,
                         settings.actualPosition, settings.twoBarCountIn, settings.chaseEvents, settings.resetOnStop,
                         settings.faderController})
        putBytes(&flag, 1);
    for (const char* name : settings.recentFiles) putString(name, kRecentNameBytes);
    putWord(settings.zoomLevel);
    for (uint8_t flag : {settings.showRealTimeClock, settings.allowDoubleClicks, settings.rememberFilePaths})
        putBytes(&flag, 1);
    // Zero bytes filling the reserved gap that readSettings skips with kReservedAfterPreferences.
    static const uint8_t reserved[kReservedAfterPreferences] = {};
    putBytes(reserved, sizeof reserved);
    for (const char* folder : settings.folders) putString(folder, kFolderBytes);
    // The signature is repeated at the end; readSettings closes the file before reaching it.
    putBytes(signature, sizeof signature);
    return closeFile();
}
