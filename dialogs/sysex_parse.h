#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The typed form of a system-exclusive message: two-digit hexadecimal bytes separated by
// single commas, from F0 to F7 (for example F0,43,10,4C,00,00,7E,00,F7).

enum SysexParseResult : int {
    kSysexValid = 0,
    kSysexSyntax = 1,
    kSysexTooLong = 2,
    kSysexDataByte = 3,
    kSysexNoStart = 4,
    kSysexNoEnd = 5,
};

constexpr size_t kMaxSysexBytes = 1000;

struct SysexParse {
    int result;
    int errorPosition;           // character of the fault in the text, -1 for none
    std::vector<uint8_t> bytes;  // F0 to F7 when valid
};

// Upper-cases the text in place and reads it; the last fault found is the one reported.
SysexParse parseSysex(std::string& text);
// The message shown for a fault.
const char* sysexParseMessage(int result);
// Bytes as the text form: two upper-case digits each, single commas between.
std::string sysexText(const std::vector<uint8_t>& bytes);
