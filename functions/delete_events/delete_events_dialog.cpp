#include "functions/delete_events/delete_events_dialog.h"

#include <algorithm>
#include <optional>
#include <string>

#include "dialogs/dialog_environment.h"
#include "files/pattern_track_files.h"
#include "functions/check_track/check_track_command.h"
#include "functions/delete_events/delete_events.h"
#include "functions/delete_events/delete_events_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_function_templates.h"
#include "song/chain.h"
#include "song/name_tables.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

// In each range the "to" number directly follows its "from" number, and changed relies on this
// with number + 1 and number - 1.
enum Field {
    kChannelFromField = 1,
    kChannelToField,
    kData1FromField,
    kData1ToField,
    kData2FromField,
    kData2ToField,
    kLeftField,
    kRightField,
    kLengthField,
    kResultChannelField,
    kResultData1Field,
    kResultData2Field,
    kValue1Field,
    kValue2Field,
};

// The transform combos list types from 1, while delete and keep list from type 0.
constexpr int kFirstTransformType = 1;
// Each operator's index here is the one operatorIndex gives and the one the operator combos
// select.
const char* const kOperators[] = {"+", "-", "%"};
// The order follows LengthCondition's values, since command casts the selection to
// LengthCondition.
const char* const kLengthConditions[] = {"Ignore", "Shorter than", "Longer than"};

// Kept between uses while the program runs.
struct EventFunctionValues {
    EventCondition condition;
    TransformResult result;
    int locatorMode = 0;  // 0 the whole track, 1 between the function locators
};

// A function-local static, built on first use and kept for the rest of the run.
EventFunctionValues& values() {
    static EventFunctionValues kept;
    return kept;
}

// Reached through frame.context, it points at an object on eventFunctionCommand's stack.
struct DialogContext {
    EventFunction function;
};

EventFunction functionOf(const FunctionDialog& frame) { return static_cast<DialogContext*>(frame.context)->function; }

// Entry 0 is the dialog caption, and entry 1 the second choice of the locator combo.
const char* const* titles(EventFunction function) {
    static const char* const remove[] = {"Delete Events", "Part Delete"};
    static const char* const keep[] = {"Keep Events", "Part Keep"};
    static const char* const transform[] = {"Transform Events", "Part Transform"};
    return function == EventFunction::remove ? remove : function == EventFunction::keep ? keep : transform;
}

// A combo index plus this offset gives the event type; for example, transform selection 0 is type
// 1.
int typeComboOffset(EventFunction function) { return function == EventFunction::transform ? kFirstTransformType : 0; }

// Types from kTypeNoteOff through 4 have their first data byte drawn as a note name.
bool isNoteType(int type) { return type >= kTypeNoteOff && type <= 4; }

// std::string() where the field shows its number as usual; any other text replaces the number. The
// texts depend on the condition type and on the result type.
std::string fieldText(const FunctionDialog&, const ValueField& field) {
    const EventType& type = kEventTypes[values().condition.type];
    const int resultType = values().result.type;
    switch (field.number) {
        case kChannelFromField:
        case kChannelToField: return type.channelUsed ? std::string() : " - ";
        case kData1FromField:
        case kData1ToField:
            if (!type.data1Used) return "  - ";
            return type.noteNames ? noteText(field.value) : std::string();
        case kData2FromField:
        case kData2ToField:
            if (!type.data2Used) return " - ";
            // For the note type, a second data byte of 0 shows as "Off".
            return values().condition.type == kTypeNote && field.value == 0 ? "Off" : std::string();
        case kResultChannelField: return field.value == kKeepValue ? "CHA" : std::string();
        case kResultData1Field:
            // Each result byte shows its own label when kept ("-1-" for data1) and the other
            // byte's label when swapped, so data2 shows the same two labels the other way round.
            if (field.value == kKeepValue) return "-1-";
            if (field.value == kSwapValue) return "-2-";
            return isNoteType(resultType) ? noteText(field.value) : std::string();
        case kResultData2Field:
            if (field.value == kKeepValue) return "-2-";
            if (field.value == kSwapValue) return "-1-";
            return resultType == kTypeNote && field.value == 0 ? "Off" : std::string();
        case kValue1Field:
        case kValue2Field: return field.value == kNoProcess ? " " : std::string();
        default: return {};
    }
}

// The locators and the length have no member here and return nullptr; changed stores them before
// it asks.
int* conditionValue(int number) {
    EventFunctionValues& v = values();
    switch (number) {
        case kChannelFromField: return &v.condition.channelFrom;
        case kChannelToField: return &v.condition.channelTo;
        case kData1FromField: return &v.condition.data1From;
        case kData1ToField: return &v.condition.data1To;
        case kData2FromField: return &v.condition.data2From;
        case kData2ToField: return &v.condition.data2To;
        case kResultChannelField: return &v.result.channel;
        case kResultData1Field: return &v.result.data1;
        case kResultData2Field: return &v.result.data2;
        case kValue1Field: return &v.result.value1;
        case kValue2Field: return &v.result.value2;
        default: return nullptr;
    }
}

// Whether the range the field belongs to is tested for the type.
bool rangeUsed(int number, const EventType& type) {
    if (number == kChannelFromField || number == kChannelToField) return type.channelUsed;
    if (number == kData1FromField || number == kData1ToField) return type.data1Used;
    if (number == kData2FromField || number == kData2ToField) return type.data2Used;
    // Fields outside the three ranges always count as used.
    return true;
}

void redrawAll(FunctionDialog& frame) {
    for (int i = 0; i < frame.fieldCount; ++i) redrawValueField(frame, frame.fields[i]);
}

void changed(FunctionDialog& frame, ValueField& field) {
    EventFunctionValues& v = values();
    // The locators and the length are stored as typed, with no ordering rule.
    if (field.number == kLeftField) functionLocators.left = field.value;
    if (field.number == kRightField) functionLocators.right = field.value;
    if (field.number == kLengthField) v.condition.lengthTicks = uint32_t(field.value);
    int* value = conditionValue(field.number);
    if (!value) return;
    // In a range the type does not test, an edit is undone: the field goes back to the stored
    // value.
    if (!rangeUsed(field.number, kEventTypes[v.condition.type])) {
        field.value = *value;
        redrawValueField(frame, field);
        return;
    }
    // A range's "from" never passes its "to".
    const bool isFrom = field.number == kChannelFromField || field.number == kData1FromField || field.number == kData2FromField;
    const bool isTo = field.number == kChannelToField || field.number == kData1ToField || field.number == kData2ToField;
    // Only from/to fields are clamped. For example, a channel "from" of 10 while "to" is 5 becomes
    // 5; the result and process fields pass unclamped.
    if (isFrom) field.value = std::min(field.value, *conditionValue(field.number + 1));
    if (isTo) field.value = std::max(field.value, *conditionValue(field.number - 1));
    *value = field.value;
    redrawValueField(frame, field);
}

void showGroups(FunctionDialog& frame) {
    // The length condition belongs to delete and keep, and the result and process groups only to
    // transform.
    const bool transform = functionOf(frame) == EventFunction::transform;
    for (int id : {kDeleteLengthGroup, kDeleteLengthCombo}) showItem(frame.dialog, id, !transform);
    for (int id : {kDeleteResultGroup, kDeleteResultTypeCombo, kDeleteProcessGroup, kDeleteOperator1Combo,
                   kDeleteOperator2Combo, kDeleteResultLabel1, kDeleteResultLabel2, kDeleteResultLabel3,
                   kDeleteResultLabel4, kDeleteProcessLabel1})
        showItem(frame.dialog, id, transform);
}

void init(FunctionDialog& frame) {
    const EventFunction function = functionOf(frame);
    EventFunctionValues& v = values();
    const int offset = typeComboOffset(function);
    // Transform lists types 1 to kLastTransformType, while delete and keep list 0 to
    // kEventTypeCount-1.
    const int types = function == EventFunction::transform ? kLastTransformType : kEventTypeCount - 1;
    for (int t = offset; t <= types; ++t) comboAddString(frame.dialog, kDeleteTypeCombo, kEventTypes[t].text);
    comboSetSelection(frame.dialog, kDeleteTypeCombo, v.condition.type - offset);
    comboAddString(frame.dialog, kDeleteLocatorCombo, "OFF");
    comboAddString(frame.dialog, kDeleteLocatorCombo, titles(function)[1]);
    comboSetSelection(frame.dialog, kDeleteLocatorCombo, v.locatorMode);
    for (const char* condition : kLengthConditions) comboAddString(frame.dialog, kDeleteLengthCombo, condition);
    comboSetSelection(frame.dialog, kDeleteLengthCombo, int(v.condition.length));
    // The result type combo always lists types 1 to kLastTransformType.
    for (int t = kFirstTransformType; t <= kLastTransformType; ++t)
        comboAddString(frame.dialog, kDeleteResultTypeCombo, kEventTypes[t].text);
    comboSetSelection(frame.dialog, kDeleteResultTypeCombo, v.result.type - kFirstTransformType);
    for (int id : {kDeleteOperator1Combo, kDeleteOperator2Combo})
        for (const char* op : kOperators) comboAddString(frame.dialog, id, op);
    // Any operator other than '+' or '-' selects the third entry, '%'.
    const auto operatorIndex = [](char op) { return op == '+' ? 0 : op == '-' ? 1 : 2; };
    comboSetSelection(frame.dialog, kDeleteOperator1Combo, operatorIndex(v.result.operator1));
    comboSetSelection(frame.dialog, kDeleteOperator2Combo, operatorIndex(v.result.operator2));
    showGroups(frame);
}

// Runs the function with the values shown.
void run(FunctionDialog& frame) {
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    EventFunctionValues& v = values();
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    // The locator mode is read from the combo again, so OK and Do It use the choice shown.
    v.locatorMode = comboSelection(frame.dialog, kDeleteLocatorCombo);
    if (const char* refusal = eventFunctionRefusal(state, pattern, track)) return warn(window, refusal);
    // Without a range nothing runs and the grid's selection stays.
    const std::optional<TickRange> range = functionRange(v.locatorMode);
    if (!range) return;
    const EventFunction function = functionOf(frame);
    // The events kept carry no selection into the grid.
    if (programValues().edited.open && function != EventFunction::transform)
        clearNoteSelection(state, trackSlot(state, pattern, track).firstEvent);
    bool done;
    {
        BusyCursor busy;
        if (function == EventFunction::transform) {
            transform(state, v.condition, v.result, range->from, range->to, pattern, track);
            // Transform has no failure path here.
            done = true;
        } else {
            done = deleteOrKeep(state, v.condition, function == EventFunction::keep, range->from, range->to, pattern, track);
        }
    }
    if (!done) warn(window, kNotEnoughMemoryText);
    // After a transform, the user is offered Check Track on the track.
    if (function == EventFunction::transform) askAndCheckTrack(window, pattern, track);
    showTrack(window, pattern, track);
}

void command(FunctionDialog& frame, int id) {
    EventFunctionValues& v = values();
    switch (id) {
        case kDeleteTypeCombo:
            v.condition.type = comboSelection(frame.dialog, id) + typeComboOffset(functionOf(frame));
            redrawAll(frame);
            return;
        case kDeleteLengthCombo: v.condition.length = LengthCondition(comboSelection(frame.dialog, id)); return;
        case kDeleteResultTypeCombo:
            v.result.type = comboSelection(frame.dialog, id) + kFirstTransformType;
            redrawAll(frame);
            return;
        // The operator is stored as the first character of its combo text.
        case kDeleteOperator1Combo: v.result.operator1 = kOperators[comboSelection(frame.dialog, id)][0]; return;
        case kDeleteOperator2Combo: v.result.operator2 = kOperators[comboSelection(frame.dialog, id)][0]; return;
        case kDeleteLocatorCombo: v.locatorMode = comboSelection(frame.dialog, id); return;
        // The Do It button takes the same path as OK.
        case kDeleteDoIt: run(frame); return;
        default: return;
    }
}

constexpr FunctionDialogHooks kHooks{init, changed, command, run, fieldText};

void addRangeField(FunctionDialog& frame, int number, int controlId, ValueFieldKind kind, int high) {
    // The field starts at the member conditionValue binds it to, with the range 0 to high.
    addValueField(frame, number, controlId, kind, *conditionValue(number), 0, high);
}

}  // namespace

void eventFunctionCommand(Window* window, EventFunction function) {
    SequencerState& state = *programValues().state;
    // Nothing opens when the current track is refused.
    if (refusedForTrack(window, state, state.currentPattern, state.currentTrack)) return;
    EventFunctionValues& v = values();
    int& type = v.condition.type;
    if (function == EventFunction::transform) {
        // A kept type the combo of this function does not offer becomes kTypeNote: all events,
        // text and system-exclusive for transform, and note-off alone for delete and keep.
        if (type == kTypeAllEvents || type == kTypeText || type == kTypeSysex) type = kTypeNote;
    } else if (type == kTypeNoteOff) {
        type = kTypeNote;
    }
    DialogContext context{function};
    FunctionDialog frame{};
    frame.templateName = "DIALOG_DELETE";
    frame.caption = titles(function)[0];
    frame.hooks = &kHooks;
    frame.context = &context;
    frame.environment = homeDialogEnvironment(window);
    frame.offsets = askPositionOffsets(frame.environment, mainViewShown(), programValues().preferences.actualPosition);
    const bool transform = function == EventFunction::transform;
    // Channels range from 0 to 15 and data bytes from 0 to 127.
    addRangeField(frame, kChannelFromField, kDeleteChannelFrom, ValueFieldKind::track, 15);
    addRangeField(frame, kChannelToField, kDeleteChannelTo, ValueFieldKind::track, 15);
    addRangeField(frame, kData1FromField, kDeleteData1From, ValueFieldKind::plainNumber, 127);
    addRangeField(frame, kData1ToField, kDeleteData1To, ValueFieldKind::plainNumber, 127);
    addRangeField(frame, kData2FromField, kDeleteData2From, ValueFieldKind::plainNumber, 127);
    addRangeField(frame, kData2ToField, kDeleteData2To, ValueFieldKind::plainNumber, 127);
    addValueField(frame, kLeftField, kDeleteLeftLocator, ValueFieldKind::position, functionLocators.left, 0, kLastTick);
    addValueField(frame, kRightField, kDeleteRightLocator, ValueFieldKind::position, functionLocators.right, 0, kLastTick);
    ValueField& length = addValueField(frame, kLengthField, kDeleteLength, ValueFieldKind::length,
                                       int32_t(v.condition.lengthTicks), 0, kLastTick);
    // The length field is given a reference position, from lengthReferencePosition, for its length
    // value.
    length.reference = lengthReferencePosition(state, mainViewShown());
    length.screen.hidden = transform;
    // The result channel may go down to kKeepValue, the result bytes down to kSwapValue, and the
    // process values down to kNoProcess, so each field can hold its special value.
    addValueField(frame, kResultChannelField, kDeleteResultChannel, ValueFieldKind::track, v.result.channel, kKeepValue, 15)
        .screen.hidden = !transform;
    addValueField(frame, kResultData1Field, kDeleteResultData1, ValueFieldKind::plainNumber, v.result.data1, kSwapValue, 127)
        .screen.hidden = !transform;
    addValueField(frame, kResultData2Field, kDeleteResultData2, ValueFieldKind::plainNumber, v.result.data2, kSwapValue, 127)
        .screen.hidden = !transform;
    addValueField(frame, kValue1Field, kDeleteValue1, ValueFieldKind::plainNumber, v.result.value1, kNoProcess,
                  kMaxProcessValue)
        .screen.hidden = !transform;
    addValueField(frame, kValue2Field, kDeleteValue2, ValueFieldKind::plainNumber, v.result.value2, kNoProcess,
                  kMaxProcessValue)
        .screen.hidden = !transform;
    runFunctionDialog(frame);
}

void DeleteEventsFunction::run(Window* window, int id, ConductorEditor) {
    switch (id) {
        case kKeepEventsCommand: return eventFunctionCommand(window, EventFunction::keep);
        case kTransformEventsCommand: return eventFunctionCommand(window, EventFunction::transform);
        // Any id other than keep or transform opens Delete Events.
        default: return eventFunctionCommand(window, EventFunction::remove);
    }
}
