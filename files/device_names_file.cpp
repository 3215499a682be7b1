/*
 * Reads and writes the companion file as one key=value line per setting, next to the settings
 * file. readDeviceNames resets the names and the recent list, then tests each line against every
 * known key prefix, so unknown lines are skipped and a key that repeats takes its last value.
 * writeDeviceNames writes the same keys to path + ".new" and renames that over path, so a failed
 * write leaves the old file in place. choiceNames and rememberDeviceNames move the three device
 * names between the state's fixed char arrays and DeviceNames.
 */
#include "files/device_names_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "state/device_choice.h"
#include "platform/midi/devices.h"

namespace {

// The order matches field(): 0 is portA, 1 is portB and 2 is input. Both reading and writing index
// by it.
constexpr const char* kKeys[] = {"port_a=", "port_b=", "input="};
// There is no '=' here because a one-digit place follows, as in "recent1="; readDeviceNames checks
// that shape itself.
constexpr const char* kRecentKey = "recent";
constexpr const char* kAutosaveKey = "autosave=";
constexpr const char* kJackTransportKey = "jack_transport=";
constexpr const char* kInputHintKey = "input_hint=";
// Indexed by the JackTransportMode value, so the file's word and the enum's order must agree.
constexpr const char* kJackTransportWords[kJackTransportModes] = {"off", "follow", "lead"};
constexpr const char* kUndoKey = "undo=";
constexpr const char* kUndoOneStepWord = "one_step";
constexpr const char* kUndoMemoryKey = "undo_memory=";

// Any i other than 0 or 1 selects input.
std::string* field(DeviceNames& names, int i) { return i == 0 ? &names.portA : i == 1 ? &names.portB : &names.input; }

// A number from low to high; anything else keeps the default.
int numberValue(const std::string& text, int low, int high, int fallback) {
    // At most six digits keeps std::stoi inside int range. A sign, a space or empty text falls
    // back. With the range 0..3600, "90" gives 90 and "4000" gives the fallback.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
    const int number = std::stoi(text);
    return number >= low && number <= high ? number : fallback;
}

}  // namespace

bool parseJackTransportMode(const std::string& word, JackTransportMode& mode) {
    for (int i = 0; i < kJackTransportModes; ++i) {
        if (word != kJackTransportWords[i]) continue;
        mode = JackTransportMode(i);
        return true;
    }
    return false;
}

// strnlen stops at kProductNameLength, so an entry that fills the field without a terminating zero
// is cut there.
std::string deviceEntryName(const MidiDeviceCaps* list, int16_t count, int16_t choice) {
    const char* name = deviceEntryText(list, count, choice);
    return std::string(name, strnlen(name, kProductNameLength));
}

namespace {

// Keeps everything up to and including the last '/'. "/home/u/x.set" gives "/home/u/TAVELO.DEV",
// and a path without a slash gives the bare file name.
std::string besideSettings(const std::string& settingsPath, const char* fileName) {
    const size_t slash = settingsPath.rfind('/');
    return (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) + fileName;
}

}  // namespace

std::string deviceNamesPath(const std::string& settingsPath) { return besideSettings(settingsPath, kDeviceNamesFileName); }
std::string connectionsPath(const std::string& settingsPath) { return besideSettings(settingsPath, kConnectionsFileName); }

bool readDeviceNames(const std::string& path, DeviceNames& names, LongRecentFiles* recent) {
    std::ifstream file(path);
    if (!file) return false;
    // Defaults are set only after the open succeeds, so a missing file leaves the caller's names
    // untouched. Keys absent from the file keep their defaults.
    names = DeviceNames{};
    if (recent) *recent = LongRecentFiles{};
    std::string line;
    while (std::getline(file, line)) {
        // A line from a CRLF file would otherwise keep '\r' at the end of its value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind(key, 0) == 0 is a prefix test. The value is cut to kProductNameLength - 1
        // characters.
        for (int i = 0; i < 3; ++i)
            if (line.rfind(kKeys[i], 0) == 0) *field(names, i) = line.substr(std::strlen(kKeys[i]), kProductNameLength - 1);
        if (line.rfind(kAutosaveKey, 0) == 0)
            names.autosaveSeconds =
                numberValue(line.substr(std::strlen(kAutosaveKey)), 0, kMaxAutosaveSeconds, kDefaultAutosaveSeconds);
        // Any word other than "one_step", including the "history" that writeDeviceNames writes,
        // selects the full history.
        if (line.rfind(kUndoKey, 0) == 0) names.undoOneStep = line.substr(std::strlen(kUndoKey)) == kUndoOneStepWord;
        if (line.rfind(kUndoMemoryKey, 0) == 0)
            names.undoMegabytes = numberValue(line.substr(std::strlen(kUndoMemoryKey)), int(kMinHistoryMegabytes),
                                              int(kMaxHistoryMegabytes), int(kDefaultHistoryMegabytes));
        // A damaged value leaves the transport off.
        if (line.rfind(kJackTransportKey, 0) == 0 &&
            !parseJackTransportMode(line.substr(std::strlen(kJackTransportKey)), names.jackTransport))
            names.jackTransport = JackTransportMode::off;
        if (line.rfind(kInputHintKey, 0) == 0)
            names.inputHintShownFor = line.substr(std::strlen(kInputHintKey), kProductNameLength - 1);
        // recentN=, N from 1: a path is kept whole, whatever its length.
        const size_t equals = line.find('=');
        // Taken only when '=' comes exactly one character after "recent": "recent3=..." qualifies,
        // while "recent=" and "recent12=" do not.
        if (!recent || line.rfind(kRecentKey, 0) != 0 || equals != std::strlen(kRecentKey) + 1) continue;
        // The digit becomes a 0-based place, so "recent1" gives 0, the newest. A non-digit gives a
        // place outside 0..kRecentFileCount-1 and is dropped.
        const int place = line[equals - 1] - '1';
        if (place >= 0 && place < kRecentFileCount) (*recent)[place] = line.substr(equals + 1);
    }
    return true;
}

bool writeDeviceNames(const std::string& path, const DeviceNames& names, const LongRecentFiles& recent) {
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        if (!file) return false;
        file << kKeys[0] << names.portA << '\n' << kKeys[1] << names.portB << '\n' << kKeys[2] << names.input << '\n';
        file << kAutosaveKey << names.autosaveSeconds << '\n';
        // A mode outside the table is written as "off" instead of reading past
        // kJackTransportWords.
        const int mode = int(names.jackTransport) < kJackTransportModes ? int(names.jackTransport) : 0;
        file << kJackTransportKey << kJackTransportWords[mode] << '\n';
        // The key is written only when a hint was shown, so reading the file back gives nullopt
        // again.
        if (names.inputHintShownFor) file << kInputHintKey << *names.inputHintShownFor << '\n';
        file << kUndoKey << (names.undoOneStep ? kUndoOneStepWord : "history") << '\n';
        file << kUndoMemoryKey << names.undoMegabytes << '\n';
        for (int i = 0; i < kRecentFileCount; ++i)
            if (!recent[i].empty()) file << kRecentKey << i + 1 << '=' << recent[i] << '\n';
        // The flush is checked inside the block, so a write error is seen before the stream closes
        // and before the rename.
        if (!file.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

namespace {

std::string nameOfChoice(const char* remembered, const MidiDeviceCaps* list, int16_t count, int16_t choice) {
    const char* name = choiceName(remembered, list, count, choice);
    return std::string(name, strnlen(name, kDeviceNameLength));
}

}  // namespace

DeviceNames choiceNames(const SequencerState& state) {
    return {nameOfChoice(state.portAName, state.outputDeviceList, state.outputDeviceCount, state.portAChoice),
            nameOfChoice(state.portBName, state.outputDeviceList, state.outputDeviceCount, state.portBChoice),
            nameOfChoice(state.inputName, state.inputDeviceList, state.inputDeviceCount, state.inputChoice)};
}

// Each array is zeroed and then receives at most kDeviceNameLength - 1 characters, so it always
// ends in a zero. Longer names are cut.
void rememberDeviceNames(SequencerState& state, const DeviceNames& names) {
    const std::string* from[] = {&names.portA, &names.portB, &names.input};
    char* to[] = {state.portAName, state.portBName, state.inputName};
    for (int i = 0; i < 3; ++i) {
        std::memset(to[i], 0, kDeviceNameLength);
        from[i]->copy(to[i], kDeviceNameLength - 1);
    }
}
