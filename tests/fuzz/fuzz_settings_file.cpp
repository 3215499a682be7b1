// libFuzzer target: any settings file gives strings that end within their places and
// values within their ranges.
#include <cstring>

#include "files/settings_file.h"
#include "tests/fuzz/fuzz_files_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile input;
    // The valid file holds one recent file, so patches can reach a filled recent-file string as
    // well as the defaults.
    static const std::vector<uint8_t> valid = [] {
        Settings s = defaultSettings(1024, 768, "/home/someone/songs");
        std::strcpy(s.recentFiles[0], "/home/someone/songs/A.SNG");
        std::string path = fuzzFolder() + "/TAVELO.SET";
        writeSettings(path.c_str(), s);
        return readWhole(path);
    }();

    input.write(fuzzedFile(data, size, valid));
    // Read into defaults, so the checks below cover both the values taken from the input and those
    // the reader leaves alone.
    Settings s = defaultSettings(1024, 768, "/tmp");
    readSettings(input.path.c_str(), s);
    // If strnlen reaches the whole buffer, the string has no terminating zero within its place,
    // and the run aborts.
    for (const char* name : s.recentFiles)
        if (strnlen(name, kRecentNameBytes) == kRecentNameBytes) std::abort();
    for (const char* folder : s.folders)
        if (strnlen(folder, kFolderBytes) == kFolderBytes) std::abort();
    // Timer delay must be 1 to 20 ms, zoom -1 to 5 and the fader controller at most 127.
    if (s.timerDelayMs < 1 || s.timerDelayMs > 20 || s.zoomLevel < -1 || s.zoomLevel > 5 || s.faderController > 127)
        std::abort();
    return 0;
}
