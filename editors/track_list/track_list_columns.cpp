/*
 * Lays out the eleven track list columns from a table of half-cell edges, maps a point to a column
 * and visible row, and formats each field of a track slot as cell text. It also converts between
 * stored fields and the values the user edits, with each column's range, click steps and typed
 * entry. Loop ends are stored as ticks past kLoopBase and shown in beats, a beat being 768 ticks
 * divided by the signature denominator. The quantize command ids and one refresh step of a track's
 * activity meter, which reads and resets a shared activity byte, sit here as well.
 */
#include "editors/track_list/track_list_columns.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "resources/command_ids.h"

namespace {

// Column edges in half cells, so that 33H + H/2 is 67.
struct ColumnPlace {
    int column;
    int leftHalves;
    int rightHalves;
};

// The table leaves gaps between columns, for example 66 to 67 and 116 to 118, so a point there
// falls in no column and trackListHit reports column 0.
constexpr ColumnPlace kPlaces[kTrackColumnCount] = {
    {kTrackNumberColumn, 52, 58}, {kMuteColumn, 58, 66},     {kTransposeColumn, 67, 74},
    {kNameColumn, 74, 100},       {kLoopColumn, 100, 108},   {kDelayColumn, 108, 116},
    {kCompressColumn, 118, 124},  {kVelocityColumn, 124, 132}, {kQuantizeColumn, 132, 140},
    {kPortColumn, 140, 146},      {kChannelColumn, 146, 152},
};

// Example with H = 10: 67 halves give 33 * 10 + 1 * 5 = 335 pixels; with an odd H the half cell
// rounds down.
int halves(const LayoutUnits& units, int count) { return count / 2 * units.H + (count % 2) * (units.H / 2); }

// The max guards against a denominator of 0; denominator 4 gives 192 ticks a beat, 8 gives 96.
int ticksPerBeat(int denominator) { return 768 / std::max(1, denominator); }

// Positive values get a leading space where a minus sign would stand, so 5 shows " 5" and -5 shows
// " -5".
std::string signedText(int value) {
    char text[8];
    std::snprintf(text, sizeof text, " %d", value);
    return text;
}

// The modulo keeps the count to three characters; a loop end off the beat grid turns the last
// character into '!', so denominator 4 and a loop end 394 ticks past kLoopBase show "  !" instead
// of "  2".
std::string loopText(uint32_t loopEnd, int denominator) {
    const int beats = loopBeats(loopEnd, denominator);
    char text[8];
    std::snprintf(text, sizeof text, "%3d", beats % 1000);
    std::string shown(text);
    if (loopEnd != kNoLoop && (int64_t(loopEnd) - kLoopBase) % ticksPerBeat(denominator) != 0) shown[2] = '!';
    return shown;
}

}  // namespace

// Every column spans 3V to 19V, sixteen rows of height V; a column not in the table gives an empty
// rectangle.
Rect trackColumnRect(const LayoutUnits& units, int column) {
    for (const ColumnPlace& place : kPlaces) {
        if (place.column == column) {
            return {halves(units, place.leftHalves), 3 * units.V, halves(units, place.rightHalves), 19 * units.V};
        }
    }
    return {};
}

// The row is counted from the top of the column, so it is the visible row, not a track number.
TrackListHit trackListHit(const LayoutUnits& units, int x, int y) {
    for (const ColumnPlace& place : kPlaces) {
        Rect rect = trackColumnRect(units, place.column);
        if (contains(rect, x, y)) return {place.column, (y - rect.top) / units.V};
    }
    return {0, 0};
}

// Row 0 starts at 3V, row r at (3 + r)V, each one V high.
Rect trackCellRect(const LayoutUnits& units, int column, int row) {
    Rect rect = trackColumnRect(units, column);
    rect.top += row * units.V;
    rect.bottom = rect.top + units.V;
    return rect;
}

// Beats are truncated: denominator 4 and a loop end 500 ticks past kLoopBase give 500 / 192 = 2.
int loopBeats(uint32_t loopEnd, int denominator) {
    if (loopEnd == kNoLoop || loopEnd <= kLoopBase) return 0;
    return int((loopEnd - kLoopBase) / uint32_t(ticksPerBeat(denominator)));
}

// Zero or fewer beats mean no loop; 2 beats at denominator 4 give 2 * 192 + 3071 = 3455, which
// loopBeats turns back into 2.
uint32_t loopEndFromBeats(int beats, int denominator) {
    if (beats <= 0) return kNoLoop;
    return uint32_t(beats) * uint32_t(ticksPerBeat(denominator)) + kLoopBase;
}

// The limit keeps the same tick span for each denominator: 249 beats of 192 ticks at 4 and 498
// beats of 96 ticks at 8 both reach 47808 ticks.
int maxLoopBeats(int denominator) { return denominator * 249 / 4; }

// Track numbers show one-based, the name is bounded by kNameLength in case it fills the field
// without a terminator, any nonzero port shows as B, quantize 0 shows "NO", and channel 16 or
// above shows "--".
std::string trackCellText(const TrackSlot& slot, int column, int track, int denominator) {
    switch (column) {
        case kTrackNumberColumn: return signedText(track + 1);
        case kMuteColumn: return slot.mute ? "*  " : "   ";
        case kTransposeColumn: return signedText(slot.transpose);
        case kNameColumn: return std::string(slot.name, strnlen(slot.name, kNameLength));
        case kLoopColumn: return loopText(slot.loopEnd, denominator);
        case kDelayColumn: return signedText(slot.delay);
        case kCompressColumn: return signedText(slot.compress);
        case kVelocityColumn: return signedText(slot.velocity);
        case kQuantizeColumn: return slot.quantize ? signedText(slot.quantize) : "NO";
        case kPortColumn: return std::string(" ") + char('A' + (slot.port ? 1 : 0));
        case kChannelColumn: return slot.channel >= 16 ? "--" : signedText(slot.channel + 1);
        default: return {};
    }
}

// Mute and quantize are read and written by columnValue and setColumnValue but are not changed
// through clicks and typed values here.
bool isValueColumn(int column) {
    switch (column) {
        case kTransposeColumn: case kLoopColumn: case kDelayColumn: case kCompressColumn:
        case kVelocityColumn: case kPortColumn: case kChannelColumn:
            return true;
        default: return false;
    }
}

int columnValue(const TrackSlot& slot, int column, int denominator) {
    switch (column) {
        case kTransposeColumn: return slot.transpose;
        case kLoopColumn: return loopBeats(slot.loopEnd, denominator);
        case kDelayColumn: return slot.delay;
        case kCompressColumn: return slot.compress;
        case kVelocityColumn: return slot.velocity;
        case kPortColumn: return slot.port;
        case kChannelColumn: return slot.channel;
        case kMuteColumn: return slot.mute;
        case kQuantizeColumn: return slot.quantize;
        default: return 0;
    }
}

// Values are only cast to the field width, not clamped; the results of clickedColumnValue and
// typedNumberValue already lie within columnRange, and a loop value in beats goes through
// loopEndFromBeats.
void setColumnValue(TrackSlot& slot, int column, int value, int denominator) {
    switch (column) {
        case kTransposeColumn: slot.transpose = int8_t(value); break;
        case kLoopColumn: slot.loopEnd = loopEndFromBeats(value, denominator); break;
        case kDelayColumn: slot.delay = int8_t(value); break;
        case kCompressColumn: slot.compress = uint8_t(value); break;
        case kVelocityColumn: slot.velocity = int8_t(value); break;
        case kPortColumn: slot.port = uint8_t(value); break;
        case kChannelColumn: slot.channel = uint8_t(value); break;
        case kMuteColumn: slot.mute = uint8_t(value); break;
        case kQuantizeColumn: slot.quantize = uint8_t(value); break;
        default: break;
    }
}

// Channel 16 is the top of the range and shows as "--"; columns without a case get {0, 0}.
ColumnRange columnRange(int column, int denominator) {
    switch (column) {
        case kTransposeColumn: return {-60, 60};
        case kLoopColumn: return {0, maxLoopBeats(denominator)};
        case kDelayColumn: return {-99, 127};
        case kCompressColumn: return {0, 4};
        case kVelocityColumn: return {-99, 127};
        case kPortColumn: return {0, 1};
        case kChannelColumn: return {0, 16};
        default: return {0, 0};
    }
}

// Example: transpose 55 with Shift and steps 1 becomes 67 and is clamped to 60; Ctrl on delay
// gives 0, but Ctrl on port or channel still adds the steps.
int clickedColumnValue(int column, int value, int steps, bool shift, bool control, int denominator) {
    const bool zeroReset = column != kPortColumn && column != kChannelColumn;
    int result = value + steps;
    if (control && zeroReset) result = 0;
    else if (shift && column == kTransposeColumn) result = value + (steps < 0 ? -12 : 12);
    ColumnRange range = columnRange(column, denominator);
    return std::clamp(result, range.minimum, range.maximum);
}

int typedDigits(int column) {
    switch (column) {
        case kCompressColumn: case kPortColumn: return 1;
        case kChannelColumn: return 2;
        default: return 3;
    }
}

// Leading spaces are skipped and the first other character must be a letter; A gives 0, B and
// every later letter give 1, so "  c" gives 1. On false, value is left unchanged.
bool typedPortValue(const std::string& typed, int& value) {
    auto letter = std::find_if(typed.begin(), typed.end(), [](char c) { return c != ' '; });
    if (letter == typed.end() || !std::isalpha(static_cast<unsigned char>(*letter))) return false;
    value = std::clamp(std::toupper(static_cast<unsigned char>(*letter)) - 'A', 0, 1);
    return true;
}

// The channel is typed 1..16 and stored 0..15: typing 0 gives -1 and is clamped to 0, typing 17
// gives 16, which shows as "--".
int typedNumberValue(int column, int number, int denominator) {
    if (column == kChannelColumn) number -= 1;
    ColumnRange range = columnRange(column, denominator);
    return std::clamp(number, range.minimum, range.maximum);
}

// Nine ids count; each id's offset from kQuantizeCommandBase is the quantize value it stores,
// offset 0 storing "NO".
bool isQuantizeCommand(int id) {
    switch (id) {
        case kQuantizeCommandBase: case kQuantizeCommandBase + 48: case kQuantizeCommandBase + 32:
        case kQuantizeCommandBase + 24: case kQuantizeCommandBase + 16: case kQuantizeCommandBase + 12:
        case kQuantizeCommandBase + 8: case kQuantizeCommandBase + 6: case kQuantizeCommandBase + 4:
            return true;
        default: return false;
    }
}

// No check is made here, so any id gives a value; isQuantizeCommand picks out the nine commands.
int quantizeFromCommand(int id) { return id - kQuantizeCommandBase; }

// Muting marks the activity as none, which leaves the bar as it is without shrinking; a new level
// makes the bar grow only when it would be longer, and then the activity is reset to 0, while
// otherwise the bar shrinks one step per refresh.
MeterStep meterStep(Shared<uint8_t>& activity, uint8_t level, bool muted, int16_t& barLength, int V, int cellWidth) {
    if (muted) activity.store(kNoActivity);
    const uint8_t seen = activity.load();
    if (seen == kNoActivity) return {MeterAction::none, kBlack, barLength};
    if (seen != 0) {
        int v = level;
        Color color = kOrange;
        if (level == 0x80) {
            v = 64;
            color = kDarkGreen;
        } else if (v > 126) {
            color = kRed;
        }
        // Example with V = 16: level 100 gives (303 / 8) = 37, 37 * 64 / 48 = 49, halved 24; level
        // 0x80, taken as 64, gives 16; level 127 gives 32 in red. The length is then kept between
        // 1 and cellWidth.
        int n = ((v * 3 + 3) / 8) * (V * 4) / 48 / 2;
        n = std::clamp(n, 1, cellWidth);
        if (barLength < n) {
            barLength = int16_t(n);
            activity.store(0);
            return {MeterAction::grow, color, n};
        }
    }
    if (barLength > 0) {
        --barLength;
        return {MeterAction::shrink, kBlack, barLength};
    }
    return {MeterAction::none, kBlack, barLength};
}
