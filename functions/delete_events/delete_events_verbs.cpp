/*
 * Parses the arguments of the delete, keep and transform verbs into an EventCondition and a
 * TransformResult, then applies them to the call's track. conditionOf reads type and the ranges,
 * and fails any range the chosen type does not test. resultOf and processOf read the transform
 * result. Failures collect on the ApplyCall, and eventFunction checks a.error only after both
 * parses have run. It then refuses an empty track or short memory, and runs either transform
 * followed by checkTrack, or deleteOrKeep.
 */
#include "functions/delete_events/delete_events_function.h"

#include <cstring>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "functions/check_track/check_track.h"
#include "functions/delete_events/delete_events.h"
#include "functions/track_function/apply_call.h"
#include "song/chain.h"

namespace {

// Leaves from and to untouched when the argument is absent or bad, so the condition's defaults
// stay. shownBase shifts what the user types: with shownBase 1 the parse accepts 1..16, and
// channel=1-2 stores 0 and 1. Note ranges go through parseNoteRangeArgument and do not use low or
// high.
void range(ApplyCall& a, const char* name, int low, int high, int& from, int& to, int shownBase = 0, bool notes = false) {
    const std::string* text = a.value(name);
    if (!text) return;
    const std::optional<RangeArgument> r = notes ? parseNoteRangeArgument(*text)
                                                 : parseRangeArgument(*text, low + shownBase, high + shownBase);
    if (!r) return a.fail(std::string(name) + "= takes a range A-B" + (notes ? " of notes (60 or C4)" : ""));
    from = r->from - shownBase;
    to = r->to - shownBase;
}

// Whether a type's first byte is a note (Note Off, Note, P-Press), shown as note names.
bool noteType(int type) { return type >= kTypeNoteOff && type <= kTypeNote + 1; }

// The event types each dialog offers: Delete and Keep all but Note Off, Transform the channel
// types (All Events there changes what All Chan Events does: texts and sysex never change).
bool typeOffered(EventFunction function, int type) {
    if (function == EventFunction::transform) return type <= kLastTransformType;
    return type != kTypeNoteOff;
}

// Starts from Note, so a call without type= tests notes. A type that is unknown or not offered
// fails and leaves Note in place.
EventCondition conditionOf(ApplyCall& a, EventFunction function, const char* name) {
    EventCondition c;
    c.type = kTypeNote;
    if (const std::string* type = a.value("type")) {
        const std::optional<int> index = parseEventType(*type);
        if (!index) a.fail("type= takes an event type");
        else if (!typeOffered(function, *index)) a.fail(std::string(name) + " takes no type=" + *type + " (its dialog does not offer it)");
        else c.type = *index;
    }
    // A range the type does not test would be ignored, as its dialog field shows " - ".
    const bool channelUsed = c.type < kTypeText;
    // The two All types test only the channel; types from Note Off up to the one before Text also
    // test data1. For example, type=program with data2= fails with "this type has no data2= to
    // test".
    const bool data1Used = c.type >= kTypeNoteOff && c.type < kTypeText;
    const bool data2Used = data1Used && c.type != kTypeProgram && c.type != kTypeChannelPressure;
    const std::pair<const char*, bool> used[] = {{"channel", channelUsed}, {"data1", data1Used}, {"data2", data2Used},
                                                 {"shorter", c.type == kTypeNote}, {"longer", c.type == kTypeNote}};
    for (const auto& [field, isUsed] : used)
        if (!isUsed && a.has(field)) a.fail(std::string("this type has no ") + field + "= to test");
    if (a.has("shorter") && a.has("longer")) a.fail("give shorter= or longer=, not both");
    range(a, "channel", 0, 15, c.channelFrom, c.channelTo, 1);
    range(a, "data1", 0, 127, c.data1From, c.data1To, 0, noteType(c.type));
    range(a, "data2", 0, 127, c.data2From, c.data2To);
    for (const char* name : {"shorter", "longer"}) {
        const std::string* text = a.value(name);
        if (!text) continue;
        // A bad tick count still records the length kind with 0 ticks. The failure set here makes
        // eventFunction return before the condition is used.
        const std::optional<int> ticks = parseNumberArgument(*text, 0, int(kLastTick));
        if (!ticks) a.fail(std::string(name) + "= takes ticks");
        c.length = std::strcmp(name, "shorter") == 0 ? LengthCondition::shorterThan : LengthCondition::longerThan;
        c.lengthTicks = uint32_t(ticks.value_or(0));
    }
    return c;
}

// A result byte or channel: a number, keep, or swap.
int resultValue(ApplyCall& a, const char* name, int low, int high, bool swapAllowed, int shownBase = 0, bool notes = false) {
    const std::string* text = a.value(name);
    if (!text || *text == "keep") return kKeepValue;
    if (swapAllowed && *text == "swap") return kSwapValue;
    const std::optional<int> value =
        notes ? parseNoteArgument(*text) : parseNumberArgument(*text, low + shownBase, high + shownBase);
    if (!value) a.fail(std::string(name) + "= takes a number, keep" + (swapAllowed ? " or swap" : ""));
    return value.value_or(kKeepValue + shownBase) - shownBase;
}

void processOf(ApplyCall& a, const char* name, char& op, int& amount) {
    const std::string* text = a.value(name);
    if (!text) return;
    // The first character must be +, - or %, and the rest must parse within 0..kMaxProcessValue.
    // For example, process1=%50 stores '%' and 50, which transform's processed applies as value *
    // 50 / 100, clamped to 0..127.
    const bool withOperator = !text->empty() && std::strchr("+-%", (*text)[0]) != nullptr;
    const std::optional<int> value =
        withOperator ? parseNumberArgument(text->substr(1), 0, kMaxProcessValue) : std::nullopt;
    if (!value) return a.fail(std::string(name) + "= takes +N, -N or %N");
    op = (*text)[0];
    amount = *value;
}

TransformResult resultOf(ApplyCall& a) {
    TransformResult r;
    r.type = kTypeAllChanEvents;  // the status type kept unless asked
    const std::string* type = a.value("result-type");
    if (type && *type != "keep") {
        const std::optional<int> index = parseEventType(*type);
        // Only Note Off through kLastTransformType are accepted. The default kTypeAllChanEvents
        // stays below transformEvent's `result.type >= 2` test, so the status type is left as it
        // is.
        if (!index || *index < kTypeNoteOff || *index > kLastTransformType)
            a.fail("result-type= takes keep, noteoff, note ... pitchwheel");
        else
            r.type = *index;
    }
    r.channel = resultValue(a, "result-channel", 0, 15, false, 1);
    // Note names apply only when the chosen result type is Note Off, Note or P-Press. Under the
    // default type, data1 takes a plain number.
    r.data1 = resultValue(a, "result-data1", 0, 127, true, 0, noteType(r.type));
    r.data2 = resultValue(a, "result-data2", 0, 127, true);
    processOf(a, "process1", r.operator1, r.value1);
    processOf(a, "process2", r.operator2, r.value2);
    return r;
}

// The order matters: argument errors first, then an empty track, then the memory refusal. Only
// after all of these does anything change the track.
int eventFunction(ApplyCall& a, EventFunction function, const char* name) {
    const EventCondition condition = conditionOf(a, function, name);
    const TransformResult result = resultOf(a);
    if (!a.error.empty()) return wrongArguments(a.error);
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    SequencerState& state = a.state;
    if (const char* refusal = eventFunctionRefusal(state, a.pattern, a.track)) return refuse(refusal);
    const TickRange range = rangeOf(a);
    // transform returns nothing and is always followed by checkTrack. deleteOrKeep reports short
    // memory by returning false, which is turned into the same refusal text.
    if (function == EventFunction::transform) {
        transform(state, condition, result, range.from, range.to, a.pattern, a.track);
        checkTrack(state, a.pattern, a.track);
        return 0;
    }
    const bool keep = function == EventFunction::keep;
    if (!deleteOrKeep(state, condition, keep, range.from, range.to, a.pattern, a.track))
        return refuse(kNotEnoughMemoryText);
    return 0;
}

}  // namespace

// The name passed here only appears in the messages of conditionOf.
int deleteVerb(ApplyCall& a) { return eventFunction(a, EventFunction::remove, "delete"); }
int keepVerb(ApplyCall& a) { return eventFunction(a, EventFunction::keep, "keep"); }
int transformVerb(ApplyCall& a) { return eventFunction(a, EventFunction::transform, "transform"); }

