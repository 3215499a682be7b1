#pragma once
#include <string>
#include <vector>

struct Window;

struct FileFilter {
    std::string description;  // "Song Files (*.SNG)"
    std::string pattern;      // "*.sng"
};

struct FileDialogRequest {
    bool save;                        // save dialog (asks before overwriting) or open (must exist)
    std::string caption;              // the command's name: "Load Song", "Save MIDI File"
    std::vector<FileFilter> filters;
    std::string defaultExtension;     // without the dot
    std::string initialFolder;        // empty: the system's choice
    std::string proposedName;         // save only
};

// True with the chosen full name when the user chose a file, false on cancel.
bool chooseFile(Window* owner, const FileDialogRequest& request, std::string& chosen);
