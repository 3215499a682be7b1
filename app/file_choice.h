#pragma once
#include <string>

struct Window;

enum FileKind { kSongFileKind = 0, kMidiFileKind = 1, kPatternFileKind = 2, kTrackFileKind = 3 };

// Selects the filter and default extension of the next file dialog.
void setFileKind(int kind);
// The open or save dialog; the remembered folder is the initial one while "R&emember File
// Paths" is checked (pass nullptr for pattern and track files). fileName may hold a proposed
// name for saving; on success it holds the full name and fileTitle the name without folder.
bool chooseOpenFile(Window* owner, const std::string* folder, std::string& fileName, std::string& fileTitle);
bool chooseSaveFile(Window* owner, const std::string* folder, std::string& fileName, std::string& fileTitle);
// The folder part of the full name.
void rememberFolder(std::string& folder, const std::string& fullName);
// "Tavelo - NAME", NAME the file name without folder, at most 13 characters.
std::string titleText(const std::string& fileName);
void setTitle(Window* window, const std::string& fileName);
