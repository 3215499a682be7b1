/*
 * Holds the table of event types that conditions refer to by index, and the test of one event
 * against a condition. meetsCondition checks the status against the type's range, then the
 * channel, then the data bytes the type uses, and finally, for note-ons, the length up to the
 * paired note-off.
 */
#include "functions/delete_events/event_condition.h"

// Row order must match the kType constants. The fields are name, low and high status, then whether
// the type uses the channel, data1 and data2, and whether data1 shows as a note name. Both All
// rows start at 0x90, so a Note Off status never meets them.
const EventType kEventTypes[kEventTypeCount] = {
    {"All Events", 0x90, 0xF0, true, false, false, false},
    {"All Chan Events", 0x90, 0xF0, true, false, false, false},
    {"Note Off", 0x80, 0x8F, true, true, true, true},
    {"Note", 0x90, 0x9F, true, true, true, true},
    {"P-Press", 0xA0, 0xAF, true, true, true, true},
    {"Control", 0xB0, 0xBF, true, true, true, false},
    {"Program", 0xC0, 0xCF, true, true, false, false},
    {"C-Press", 0xD0, 0xDF, true, true, false, false},
    {"PitchWh", 0xE0, 0xEF, true, true, true, false},
    {"Text Event", kStatusText, kStatusText, false, false, false, false},
    {"Sys Ex", kStatusSysex, kStatusSysex, false, false, false, false},
};

// The defaults: All Events, full channel and data ranges, and no length test.
EventCondition extractCondition() { return EventCondition{}; }

namespace {

bool within(int value, int from, int to) { return value >= from && value <= to; }

}  // namespace

bool meetsCondition(const EventCondition& condition, const EventRecord* p, const NoteOffSearch* noteOff) {
    const uint8_t status = p->status();
    // Sysex and text meet only their own type or All Events, so All Chan Events never matches
    // them.
    if (status == kStatusSysex) return condition.type == kTypeAllEvents || condition.type == kTypeSysex;
    if (status == kStatusText) return condition.type == kTypeAllEvents || condition.type == kTypeText;
    const EventType& type = kEventTypes[condition.type];
    // A nonzero statusHigh on the condition replaces the type's upper bound.
    const uint8_t statusHigh = condition.statusHigh ? condition.statusHigh : type.statusHigh;
    if (status < type.statusLow || status > statusHigh) return false;
    if (!within(status & 0x0F, condition.channelFrom, condition.channelTo)) return false;
    if (type.data1Used && !within(p->data1(), condition.data1From, condition.data1To)) return false;
    if (type.data2Used && !within(p->data2(), condition.data2From, condition.data2To)) return false;
    // Length is tested only on note-ons of types that use data1. For example, with shorter=96, a
    // note from tick 0 to tick 48 has length 48 and meets.
    if (condition.length == LengthCondition::ignore || !type.data1Used || !isNoteOn(p)) return true;
    // A note without its note-off meets any length condition.
    if (!noteOff || !noteOff->found) return true;
    const uint32_t length = noteOff->position->tick() - p->tick();
    return condition.length == LengthCondition::shorterThan ? length < condition.lengthTicks
                                                             : length > condition.lengthTicks;
}
