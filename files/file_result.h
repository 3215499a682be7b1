#pragma once
#include <string>

#include "song/message_icon.h"

// What a file command reports: done, or a message for the caller to show (an empty
// message means nothing is shown).
struct FileResult {
    bool done;
    std::string message;
    MessageIcon icon;
};

constexpr const char* kNoTaveloFileMessage = "No TAVELO file!";
constexpr const char* kFileTooBigMessage = "Can't load!\nFile to big!";
constexpr const char* kInvalidFileHandleMessage = "Invalid file handle!!";
constexpr const char* kFileEndsEarlyMessage = "Can't load!\nThe file is damaged: it ends too early.";
constexpr const char* kFileDamagedMessage = "Can't load!\nThe file is damaged: it holds values out of range.";
constexpr const char* kSaveFailedMessage = "Can't save!\nThe file could not be written:\n";

inline FileResult fileDone() { return {true, {}, MessageIcon::none}; }
inline FileResult fileFailed() { return {false, {}, MessageIcon::none}; }
inline FileResult fileRefused(std::string message, MessageIcon icon = MessageIcon::exclamation) {
    return {false, std::move(message), icon};
}
