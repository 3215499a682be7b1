/*
 * Runs a modal value dialog over a template whose controls each carry a value field, with a screen
 * field used for hit testing and drawing. runFunctionDialog loads the zoomed template and hands
 * the frame to functionDialogProc. On init it builds the field list and starts a repeating timer.
 * Mouse messages record the pointer and buttons, and each timer tick steps the field under the
 * pointer, redraws it and calls the changed hook. Optional hooks supply field text, react to
 * changes and handle OK and other commands.
 */
#include "dialogs/function_dialog.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "drawing/drawing_helpers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

ValueField& addValueField(FunctionDialog& frame, int number, int controlId, ValueFieldKind kind, int32_t value,
                          int32_t low, int32_t high) {
    assert(frame.fieldCount < kMaxDialogFields);
    // Fields keep the order they were added in, which is also the order they are drawn in.
    ValueField& field = frame.fields[frame.fieldCount++];
    field = ValueField{number, controlId, kind, value, low, high, nullptr, 0, ScreenField{}};
    initialiseField(field.screen, number);
    return field;
}

ValueField* findValueField(FunctionDialog& frame, int number) {
    // Linear search by field number: the first match wins when numbers repeat, and none gives
    // null.
    for (int i = 0; i < frame.fieldCount; ++i) {
        if (frame.fields[i].number == number) return &frame.fields[i];
    }
    return nullptr;
}

ValueField* valueFieldAt(FunctionDialog& frame, Point point) {
    const ScreenField* hit = hitTest(&frame.root, point.x, point.y);
    // The root spans the whole plane, so it counts as a miss, as does a hidden field; a tick with
    // the pointer off every field then steps nothing.
    if (!hit || hit == &frame.root || hit->hidden) return nullptr;
    return findValueField(frame, hit->number);
}

std::string valueFieldText(const FunctionDialog& frame, const ValueField& field) {
    const DialogEnvironment& env = frame.environment;
    // A hook's text replaces the default only when it is not empty, so a hook can handle some
    // fields and leave the rest to the kinds below.
    if (frame.hooks && frame.hooks->text) {
        std::string own = frame.hooks->text(frame, field);
        if (!own.empty()) return own;
    }
    switch (field.kind) {
        case ValueFieldKind::track:
        case ValueFieldKind::pattern: return numberText(field.value, true);
        case ValueFieldKind::plainNumber: return numberText(field.value, false);
        case ValueFieldKind::controller: return controllerText(field.value);
        case ValueFieldKind::choice: return field.choices ? field.choices[field.value] : std::string();
        case ValueFieldKind::position: {
            // The offsets turn the stored value into the shown position. The sum is widened to 64
            // bits and clamped to 0..INT32_MAX, so a negative total shows as 0.
            const int64_t shown = int64_t(field.value) + frame.offsets.valueOffset + frame.offsets.displayBase;
            return positionText(*env.state, *env.timebase, uint32_t(std::clamp<int64_t>(shown, 0, INT32_MAX)));
        }
        case ValueFieldKind::length: return lengthText(*env.state, *env.timebase, field.value, field.reference);
        case ValueFieldKind::onOff: return field.value ? " On" : "Off";
        case ValueFieldKind::noteValue: return field.value == field.low ? " NO" : numberText(field.value, false);
    }
    return {};
}

void clickValueField(FunctionDialog& frame, ValueField& field, int buttonCode, Point point) {
    const DialogEnvironment& env = frame.environment;
    const bool simple = env.timebase && env.timebase->simpleBarDisplay;
    // Sizes the character cell used to find which part of a position the pointer is on: the
    // layout's horizontal unit, or the window font's average width when there are no units.
    const int cellWidth = env.units ? env.units->H : windowFontMetrics().averageCharWidth;
    switch (field.kind) {
        case ValueFieldKind::track:
        case ValueFieldKind::pattern:
        case ValueFieldKind::plainNumber:
        case ValueFieldKind::controller:
        case ValueFieldKind::choice:
            field.value = stepNumber(frame.click, buttonCode, field.value, field.low, field.high);
            break;
        case ValueFieldKind::onOff:
            // Toggles only on the first tick of a left hold, so a held button does not flip the
            // field back and forth at each repeat.
            if (buttonCode == kLeftButton && frame.click.repeatCount == 1) field.value = !field.value;
            break;
        case ValueFieldKind::noteValue:
            field.value = stepNoteValue(frame.click, buttonCode, field.value, field.low, field.high);
            break;
        case ValueFieldKind::position: {
            // The value and its limits are shifted into the shown range before stepping, and the
            // offset is taken off again afterwards.
            const int32_t offset = frame.offsets.valueOffset;
            const PositionPart part = positionPartAt(point.x, field.screen.right, cellWidth, simple);
            field.value = stepPositionField(*env.state, *env.timebase, frame.click, buttonCode, part,
                                            field.value + offset, frame.offsets.displayBase, field.low + offset,
                                            field.high + offset) -
                          offset;
            break;
        }
        case ValueFieldKind::length: {
            const PositionPart part = positionPartAt(point.x, field.screen.right, cellWidth, simple);
            field.value = stepLengthField(*env.state, *env.timebase, frame.click, buttonCode, part, field.value,
                                          field.reference);
            break;
        }
    }
}

namespace {

void drawValueField(Canvas* canvas, const FunctionDialog& frame, const ValueField& field) {
    if (field.screen.hidden) return;
    const DialogEnvironment& env = frame.environment;
    drawField(canvas, field.screen);
    const int rowHeight = env.units ? env.units->V : windowFontMetrics().height;
    drawTextInField(canvas, fieldRect(field.screen), valueFieldText(frame, field), false, kWindowBackground,
                    rowHeight, 0);
}

void selectFieldFont(const FunctionDialog& frame, Canvas* canvas) {
    const DialogEnvironment& env = frame.environment;
    if (env.fonts && env.units) selectScreenFont(canvas, *env.fonts, *env.units, kNormalFont);
}

void buildFieldList(FunctionDialog& frame, Dialog* dialog) {
    initialiseField(frame.root, 0);
    // The root covers a span far beyond any dialog, so every field lies within it.
    setFieldRect(frame.root, -32000, -32000, 32000, 32000);
    for (int i = 0; i < frame.fieldCount; ++i) {
        ValueField& field = frame.fields[i];
        // The hidden flag a field had before the list was built is saved around fieldOverControl
        // and put back, and every field is framed.
        const int16_t hidden = field.screen.hidden;
        fieldOverControl(frame.root.firstChild, field.screen, field.number, dialog, field.controlId);
        field.screen.framed = 1;
        field.screen.hidden = hidden;
    }
}

void startTimer(FunctionDialog& frame) {
    // Retries for as long as the user answers Retry. Any other answer leaves the dialog running
    // without a timer, so a held button then never steps a field.
    while (!(frame.timerRunning = setDialogTimer(frame.dialog, kDialogTimer, kDialogTimerMs))) {
        const int answer = messageBox(frame.environment.owner, kTooManyTimersMessage, kProgramTitle,
                                      kMbRetryCancel | kMbIconExclamation);
        if (answer != kIdRetry) return;
    }
}

void closeDialog(FunctionDialog& frame, int result) {
    // Only a timer that started is killed.
    if (frame.timerRunning) killDialogTimer(frame.dialog, kDialogTimer);
    frame.timerRunning = false;
    endDialog(frame.dialog, result);
}

void timerTick(FunctionDialog& frame) {
    const int code = heldButtonCode(frame.click);
    // repeatDue also resets the repeat count on a tick with no button held; such a tick steps
    // nothing.
    if (!repeatDue(frame.click, code, systemMs()) || code == 0) return;
    ValueField* field = valueFieldAt(frame, frame.pointer);
    if (!field) return;
    clickValueField(frame, *field, code, frame.pointer);
    redrawValueField(frame, *field);
    // The changed hook runs after the redraw, once for each step taken.
    if (frame.hooks && frame.hooks->changed) frame.hooks->changed(frame, *field);
}

intptr_t functionDialogProc(Dialog* dialog, DialogMessage message, uintptr_t wParam, intptr_t lParam) {
    FunctionDialog& frame = *static_cast<FunctionDialog*>(dialogUserData(dialog));
    const bool mouse = message == DialogMessage::MouseMove || message == DialogMessage::LeftButtonDown ||
                       message == DialogMessage::LeftButtonUp || message == DialogMessage::LeftDoubleClick ||
                       message == DialogMessage::RightButtonDown || message == DialogMessage::RightButtonUp;
    // Only mouse messages carry a point, so the pointer keeps its last mouse position for the
    // timer ticks in between.
    if (mouse) frame.pointer = unpackPoint(lParam);
    switch (message) {
        case DialogMessage::Init:
            frame.dialog = dialog;
            buildFieldList(frame, dialog);
            startTimer(frame);
            if (frame.hooks && frame.hooks->init) frame.hooks->init(frame);
            setItemFocus(dialog, 1);
            return 0;
        case DialogMessage::Paint: {
            Canvas* canvas = dialogCanvas(dialog);
            selectFieldFont(frame, canvas);
            for (int i = 0; i < frame.fieldCount; ++i) drawValueField(canvas, frame, frame.fields[i]);
            releaseCanvas(canvas);
            return 1;
        }
        case DialogMessage::LeftButtonDown:
        // A double click counts as another left press.
        case DialogMessage::LeftDoubleClick: pressButton(frame.click, kLeftButton, systemMs()); return 1;
        case DialogMessage::LeftButtonUp: releaseButton(frame.click, kLeftButton); return 1;
        case DialogMessage::RightButtonDown: pressButton(frame.click, kRightButton, systemMs()); return 1;
        case DialogMessage::RightButtonUp: releaseButton(frame.click, kRightButton); return 1;
        case DialogMessage::MouseMove: return 1;
        case DialogMessage::Timer:
            if (wParam == kDialogTimer) timerTick(frame);
            return 1;
        case DialogMessage::Command:
            // Command 1 is OK and 2 is Cancel. keepOpen is cleared before the ok hook so that only
            // this hook call can keep the dialog open.
            if (wParam == 1) {
                frame.keepOpen = false;
                if (frame.hooks && frame.hooks->ok) frame.hooks->ok(frame);
                if (!frame.keepOpen) closeDialog(frame, 1);
            } else if (wParam == 2) {
                closeDialog(frame, 0);
            } else if (frame.hooks && frame.hooks->command) {
                frame.hooks->command(frame, static_cast<int>(wParam));
            }
            return 1;
    }
    return 0;
}

}  // namespace

void redrawValueField(FunctionDialog& frame, const ValueField& field) {
    // There is no dialog to draw on before init or after the dialog has ended.
    if (!frame.dialog) return;
    Canvas* canvas = dialogCanvas(frame.dialog);
    selectFieldFont(frame, canvas);
    drawValueField(canvas, frame, field);
    releaseCanvas(canvas);
}

PositionOffsets askPositionOffsets(const DialogEnvironment& environment, bool mainViewShown, bool actualPosition) {
    SequencerState& state = *environment.state;
    // Pattern mode and parallel editing use no offsets.
    if (!state.songMode || state.editParallel) return {0, 0};
    const int32_t offset = songPositionOffset(state, mainViewShown);
    const bool useSongPositions =
        actualPosition && messageBox(environment.owner, kActualPositionQuestion, kProgramTitle,
                                     kMbYesNo | kMbIconQuestion) == kIdYes;
    return positionOffsets(offset, useSongPositions);
}

int runFunctionDialog(FunctionDialog& frame) {
    DialogTemplate zoomed;
    // -1 when the template cannot load. Otherwise the dialog's result, which closeDialog sets to 1
    // on OK and 0 on Cancel.
    if (!loadDialogTemplate(frame.templateName, frame.environment.zoomLevel, zoomed)) return -1;
    if (frame.caption) zoomed.caption = frame.caption;
    // The click state and timer flag are reset on each run, so a frame run a second time starts
    // with no button held.
    frame.click = ClickState{};
    frame.timerRunning = false;
    const int result = runDialog(frame.environment.owner, zoomed, functionDialogProc, &frame);
    frame.dialog = nullptr;
    return result;
}
