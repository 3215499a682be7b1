/*
 * Converts between a system-exclusive byte list and its typed comma-separated hexadecimal text.
 * parseSysex checks the syntax first, then the F0 start and F7 end, then pads single-digit items
 * and decodes the byte pairs, noting length and data-byte faults. Any fault clears the bytes.
 * sysexParseMessage gives the text shown for each result, and sysexText builds the text that fills
 * the box.
 */
#include "dialogs/sysex_parse.h"

#include <cctype>
#include <cstdio>

namespace {

// Upper case only, because parseSysex upper-cases the text first.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Meaningful only for characters isHexDigit accepts.
int digitValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Items of at most two digits, each followed by one comma or the end; the fault's place.
int syntaxFault(const std::string& text) {
    size_t i = 0;
    for (;;) {
        // An item is zero to two digits; a third digit or any other character is reported at its
        // index, and a doubled comma at its second comma.
        for (int digits = 0; digits < 2 && i < text.size() && isHexDigit(text[i]); ++digits) ++i;
        if (i == text.size()) return -1;
        if (text[i] != ',') return int(i);
        if (i + 1 < text.size() && text[i + 1] == ',') return int(i + 1);
        ++i;
    }
}

}  // namespace

SysexParse parseSysex(std::string& text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    SysexParse parse{kSysexValid, -1, {}};
    if (int fault = syntaxFault(text); fault >= 0) return {kSysexSyntax, fault, {}};
    // rfind from position 0 tests only for a prefix.
    if (text.rfind("F0", 0) != 0) return {kSysexNoStart, 0, {}};
    // The fault points at the last two characters. A leading or trailing comma passes the syntax
    // check but fails this test or the one before.
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "F7") != 0) return {kSysexNoEnd, int(text.size()) - 2, {}};
    std::string digits;
    size_t start = 0;
    // The <= lets the item after the last comma be read; start ends at size + 1. For example
    // "F0,7,F7" gives the items F0, 7 and F7, and so the digits "F007F7".
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        // A one-digit item is padded with a leading zero: "7" becomes "07".
        if (item.size() == 1) digits += '0';
        digits += item;
        start = comma + 1;
    }
    const size_t count = digits.size() / 2;
    for (size_t index = 0; index < count; ++index) {
        // Index 1000 would start at character 3000, since every full item takes two digits and a
        // comma.
        if (index == kMaxSysexBytes) {
            parse.result = kSysexTooLong;
            parse.errorPosition = int(3 * kMaxSysexBytes);
            break;
        }
        const uint8_t byte = uint8_t(digitValue(digits[2 * index]) * 16 + digitValue(digits[2 * index + 1]));
        // Only the first and last bytes may be status bytes. The loop goes on after a fault, so a
        // later fault replaces the one recorded.
        if (byte >= 0x80 && index != 0 && index != count - 1) {
            parse.result = kSysexDataByte;
            parse.errorPosition = int(3 * index);
        }
        parse.bytes.push_back(byte);
    }
    if (parse.result != kSysexValid) parse.bytes.clear();
    return parse;
}

const char* sysexParseMessage(int result) {
    switch (result) {
        case kSysexSyntax:
            return "Sysex string not correct!\n Only 0 - 9 and A - F allowed!\nSysex bytes must be\nseparated with a comma [ , ] !";
        case kSysexTooLong: return "Entered sysex string is too long!";
        case kSysexDataByte: return "Data bytes must be between 00 and 7F!";
        case kSysexNoStart: return "Sysex string must start with F0!";
        case kSysexNoEnd: return "Sysex string must end with F7!";
        default: return "";
    }
}

std::string sysexText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        char item[4];
        // %02X always gives two upper-case digits, matching what parseSysex reads.
        std::snprintf(item, sizeof item, "%02X", byte);
        if (!text.empty()) text += ',';
        text += item;
    }
    return text;
}
