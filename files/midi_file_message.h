#pragma once
#include <string>

#include "song/message_icon.h"

// A message box the import asks the caller to show; several are shown in order.
struct MidiFileMessage {
    std::string text;
    MessageIcon icon;
};

constexpr const char* kTimeShiftMessage = "Time Shift of Signature Events has occured!";
