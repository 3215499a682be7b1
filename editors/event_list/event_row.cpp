/*
 * Builds the fixed-width text rows of the event list and the lines shown while grid notes are
 * dragged. Each row starts as 52 blanks, and fields are written into fixed columns by put, which
 * cuts anything past the row's end. eventRowText chooses its columns from the status: channel
 * statuses by their upper nibble, the others by exact value. Note lengths come from
 * noteLengthText, split by the signature in force at the note's start. eventListed maps the same
 * status groups to the six show flags, and eventRowColor maps them to row colours.
 */
#include "editors/event_list/event_row.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "song/chain.h"
#include "song/name_tables.h"

namespace {

// Writes text into row from position at, never past the row's end.
void put(std::string& row, size_t at, std::string_view text) {
    // Text longer than the space left is cut short. A start at or past the row's end writes
    // nothing.
    for (size_t i = 0; i < text.size() && at + i < row.size(); ++i) row[at + i] = text[i];
}

// The position fills characters 0 to 12; the blank at 13 keeps a three-digit tick apart from
// the event's kind.
void putPosition(std::string& row, const SequencerState& state, const TimebaseSettings& settings, uint32_t t) {
    // Ticks past kLastTick, for example an event tick plus a large offset, are shown as kLastTick.
    put(row, 0, positionText(state, settings, std::min(t, kLastTick)));
}

// Right-aligns value in width columns with spaces. A wider value takes more columns than width, so
// number(1234, 3) gives "1234".
std::string number(long value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%*ld", width, value);
    return text;
}

// Channel statuses match on their upper nibble alone, so every channel gets the same name. The
// other statuses must match exactly, and an unknown one gets an empty name, which leaves columns
// 14 onward blank. Each name fills the eight columns from 14, except "Signature", which takes
// nine.
const char* kindName(uint8_t status) {
    switch (status & 0xF0) {
        case 0x80: return "Note Off";
        case 0x90: return "Note    ";
        case 0xA0: return "P-Press ";
        case 0xB0: return "Control ";
        case 0xC0: return "Program ";
        case 0xD0: return "C-Press ";
        case 0xE0: return "PitchWh ";
        default: break;
    }
    switch (status) {
        case kStatusSysex: return "Sys Ex  ";
        case kStatusTempo: return "Tempo   ";
        case kStatusSignature: return "Signature";
        case kStatusText: return "Text    ";
        default: return "";
    }
}

}  // namespace

// The array is rebuilt on each call so the pointers refer to the filters passed in. index must lie
// from 0 to kFilterCount - 1, and its order matches the button order given in the header.
bool& filterFlag(EventFilters& filters, int index) {
    bool* flags[kFilterCount] = {&filters.noteOn, &filters.noteOff, &filters.program, &filters.pitchWheel,
                                 &filters.pressure, &filters.controller};
    return *flags[index];
}

bool eventListed(const EventFilters& filters, const EventRecord& event) {
    const uint8_t status = event.status();
    switch (status & 0xF0) {
        case 0x80: return filters.noteOff;
        // A note on with velocity zero is a note off in MIDI, so the note-off flag decides whether
        // it is listed.
        case 0x90: return event.data2() == 0 ? filters.noteOff : filters.noteOn;
        case 0xA0: case 0xD0: return filters.pressure;
        case 0xB0: return filters.controller;
        case 0xC0: return filters.program;
        case 0xE0: return filters.pitchWheel;
        default: break;
    }
    // A status outside the channel groups is listed only when it is one of these four kinds.
    return status == kStatusSysex || status == kStatusTempo || status == kStatusSignature || status == kStatusText;
}

// Starts as 13 blanks. Bars take columns 0 to 3, beats 4 to 6, and then either ticks at 9 to 11
// (simple display) or groove units at 7 to 9 and ticks at 10 to 12. A field stays blank while it
// and all higher fields are zero, except the last tick field. Example with bar 1536, beat 384,
// step 96 and length 2000: 1 bar, (464 / 384) = 1 beat and rest 80, giving 0 units and 80 ticks: "
// 1  1  0 80".
std::string noteLengthText(const SequencerState& state, const TimebaseSettings& settings, uint32_t t,
                           uint32_t length) {
    std::string text(13, ' ');
    const Signature signature = signatureAt(state, t);
    const uint32_t bar = uint32_t(barLength(signature)), beat = uint32_t(beatLength(signature));
    const uint32_t bars = length / bar, beats = (length % bar) / beat, rest = length % beat;
    // Up to 999 bars are written as a blank plus three digits. From 1000 up they take all four
    // columns, capped at 9999.
    if (bars != 0) put(text, 0, bars < 1000 ? " " + number(long(bars), 3) : number(long(std::min(bars, 9999u)), 4));
    if (bars != 0 || beats != 0) put(text, 4, number(long(beats), 3));
    if (settings.simpleBarDisplay) {
        put(text, 9, number(long(rest), 3));
        return text;
    }
    // The stored groove step is clamped into its allowed range before it is used as a divisor.
    const uint32_t step = uint32_t(std::clamp(settings.grooveStep, kMinGrooveStep, kMaxGrooveStep));
    const uint32_t units = rest / step;
    if (units != 0 || beats != 0 || bars != 0) put(text, 7, number(long(units), 3));
    put(text, 10, number(long(rest % step), 3));
    return text;
}

// Columns: position 0–12, kind 14, then for channel statuses the 1-based channel at 22 and the
// first data byte at 27. For note off, note on and key pressure that byte is a note name at 26
// instead. The second data byte goes at 31, the length of a sounding note at 36, and a controller
// name at 37. Statuses below kStatusSysex are treated as channel statuses.
std::string eventRowText(const SequencerState& state, const TimebaseSettings& settings, EventRecord* event,
                         uint32_t offset) {
    std::string row(kEventRowLength, ' ');
    const uint8_t status = event->status();
    putPosition(row, state, settings, event->tick() + offset);
    put(row, 14, kindName(status));
    if (status < kStatusSysex) {
        put(row, 22, number((status & 0x0F) + 1, 3));
        const uint8_t kind = status & 0xF0;
        if (kind == 0x80 || kind == 0x90 || kind == 0xA0) put(row, 26, noteText(event->data1()));
        else put(row, 27, number(event->data1(), 3));
        if (kind == 0x90 && event->data2() == 0) {
            put(row, 31, "Off");
        } else if (kind != 0xC0 && kind != 0xD0) {
            put(row, 31, number(event->data2(), 3));
        }
        if (kind == 0x90 && event->data2() != 0) {
            // The length is measured from this note on to its matching note off. When none is
            // found, the length columns read "Missing".
            NoteOffSearch off = findNoteOff(state, event);
            put(row, 36, off.found ? noteLengthText(state, settings, event->tick(), off.position->tick() - event->tick())
                                   : "   Missing  ");
        }
        if (kind == 0xB0) {
            if (const char* name = controllerName(event->data1())) put(row, 37, name);
        }
        return row;
    }
    switch (status) {
        case kStatusSysex:
            // System exclusive shows its first two bytes, and a manufacturer name looked up from
            // the first one when there is one.
            put(row, 27, number(event->bytes[0], 3));
            put(row, 31, number(event->bytes[1], 3));
            if (const char* name = manufacturerName(event->bytes[0])) put(row, 35, name);
            break;
        case kStatusTempo: put(row, 27, number(event->bytes[0], 3)); break;
        case kStatusSignature:
            put(row, 27, number(event->bytes[0], 3));
            put(row, 31, number(event->bytes[1], 3));
            break;
        // Only the first 27 characters of the text fit, filling columns 23 to 49.
        case kStatusText: put(row, 23, readText(state, event).substr(0, 27)); break;
        default: break;
    }
    return row;
}

// Note on, note off, tempo, signature and unknown statuses fall through to black.
Color eventRowColor(const EventRecord& event) {
    switch (event.status() & 0xF0) {
        case 0xA0: case 0xD0: return {0, 0, 255};
        case 0xB0: return {255, 0, 0};
        case 0xC0: return {255, 0, 255};
        case 0xE0: return {0, 128, 0};
        default: break;
    }
    if (event.status() == kStatusSysex) return {128, 0, 128};
    if (event.status() == kStatusText) return {128, 0, 0};
    return kBlack;
}

// Column 22 holds the sign of the time delta and 23 onward its size as a length. The pitch delta
// is written at 44 with its sign, so zero shows as "+0".
std::string moveRowText(const SequencerState& state, const TimebaseSettings& settings, uint32_t newStart,
                        uint32_t offset, int32_t timeDelta, int pitchDelta, bool copy) {
    std::string row(kEventRowLength, ' ');
    putPosition(row, state, settings, newStart + offset);
    put(row, 14, copy ? "  Copy  " : "  Move  ");
    put(row, 22, timeDelta < 0 ? "-" : "+");
    // The delta is measured from the earlier of the two starts, whose signature it spans.
    const uint32_t earlier = timeDelta > 0 ? newStart - uint32_t(timeDelta) : newStart;
    // The absolute value is taken in 64 bits, so a delta of -2^31 does not overflow. Example:
    // newStart 1000 with delta +200 measures 200 ticks from 800; with delta -200 it measures from
    // 1000.
    put(row, 23, noteLengthText(state, settings, earlier, uint32_t(std::abs(int64_t(timeDelta)))));
    put(row, 37, "Transp");
    char pitch[8];
    std::snprintf(pitch, sizeof pitch, "%+d", pitchDelta);
    put(row, 44, pitch);
    return row;
}

// The length is split by the signature in force at start, not at start plus offset.
std::string lengthRowText(const SequencerState& state, const TimebaseSettings& settings, uint32_t start,
                          uint32_t offset, uint32_t length) {
    std::string row(kEventRowLength, ' ');
    putPosition(row, state, settings, start + offset);
    put(row, 14, "New Note Length");
    put(row, 36, noteLengthText(state, settings, start, length));
    return row;
}
