/*
 * Turns clicks and double clicks in the lower panel into changes of the song position, locators,
 * signature, groove, tempo and MIDI thru, or hands them to the transport, arrangement and
 * track-list handlers. Fields are found by hit-testing the panel tree, and each field's rectangle
 * decides which part of a value a click steps. Single clicks step a value by the button-dependent
 * amount from the shared click state. Double clicks open a 13-character value box over the field
 * and parse what is typed. Changes that conflict with an active tempo track, signature track or
 * external sync are refused, and waitForRelease resets the click state afterwards.
 */
#include "app/lower_panel_clicks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/arrangement_clicks.h"
#include "app/program_state.h"
#include "app/transport_binding.h"
#include "app/track_list_clicks.h"
#include "dialogs/click_rule.h"
#include "dialogs/value_box.h"
#include "dialogs/value_fields.h"
#include "dialogs/value_parsers.h"
#include "driver/state/engine_lock.h"
#include "editors/main_panels.h"
#include "files/clear_song.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "song/song_structure.h"

namespace {

// Upper bound for the song position, both when stepped and when typed; the locators use
// kLastLocator instead.
constexpr uint32_t kLastSongPosition = 0xFF000;
// Fields whose value can be typed after a double click; the track list and arrangement add their
// own.
constexpr int kTypedEntryFields[] = {kSongPositionField, kLeftLocatorField, kRightLocatorField, kNumeratorField,
                                     kDenominatorField, kGrooveField, kTempoField};

int fieldAt(Point point) {
    return fieldNumber(hitTest(program().panels.tree.root(), point.x, point.y));
}

// The rectangle starts zeroed and keeps whatever findFieldRect fills in.
Rect rectOf(int number) {
    Rect rect{};
    findFieldRect(program().panels.tree.root(), number, rect);
    return rect;
}

// Null for any other field; callers pass only the three position fields.
uint32_t* positionOf(SequencerState& state, int number) {
    switch (number) {
        case kSongPositionField: return &state.position;
        case kLeftLocatorField: return &state.leftLocator;
        case kRightLocatorField: return &state.rightLocator;
        default: return nullptr;
    }
}

// The song position steps from the heading position and moves through moveSongPosition; a locator
// steps from its stored value and is written through atomic_ref. The part of the value stepped
// depends on where the click lands relative to the field's right edge. Only the position and
// signature readouts are redrawn, straight onto the canvas.
void clickPosition(Window* window, int number, Point point, int buttonCode) {
    ProgramState& p = program();
    SequencerState& state = *p.state;
    const bool song = number == kSongPositionField;
    uint32_t* position = positionOf(state, number);
    uint32_t from = song ? headingSongPosition() : *position;
    uint32_t limit = song ? kLastSongPosition : kLastLocator;
    // Which part of the position to step comes from the click's distance to the field's right
    // edge, in units of H.
    PositionPart part = positionPartAt(point.x, rectOf(number).right, p.panels.units.H, p.timebase.simpleBarDisplay);
    int32_t stepped = stepPositionField(state, p.timebase, p.click, buttonCode, part, int32_t(from), 0, 0,
                                        int32_t(limit));
    if (song) moveSongPosition(uint32_t(stepped));
    else std::atomic_ref<uint32_t>(*position).store(uint32_t(stepped));
    Canvas* canvas = windowCanvas(window);
    drawPositions(canvas, p.panels);
    drawSignatureValues(canvas, p.panels);
    releaseCanvas(canvas);
}

// The message box interrupts a held click; waiting for the release keeps that press from acting
// again and resets the click state.
bool refusedBySignatureTrack(Window* window) {
    if (!program().state->signatureTrackOn) return false;
    messageBox(window, kSignatureTrackActiveMessage, kProgramTitle, kMbOk | kMbIconExclamation);
    waitForRelease();
    return true;
}

// Rewrites the signature event that starts the active signature; with no such event, nothing
// changes.
void setSongSignature(Window* window, Signature signature) {
    SequencerState& state = *program().state;
    EventRecord* event = state.activeSignature.firstEvent;
    if (!event) return;
    changeSignature(state, event, signature);
    invalidate(window);
}

void clickSignature(Window* window, int number, int buttonCode) {
    if (refusedBySignatureTrack(window)) return;
    SequencerState& state = *program().state;
    Signature signature = signatureAt(state, state.position);
    if (number == kNumeratorField) {
        signature.numerator = stepNumber(program().click, buttonCode, signature.numerator, kMinNumerator, kMaxNumerator);
    } else {
        signature.denominator = stepSongDenominator(signature.denominator, clickSteps(program().click, buttonCode));
    }
    setSongSignature(window, signature);
}

// Each step moves one groove step, and the sign picks the direction: for example, steps of -3 make
// three coarser calls.
void clickGroove(Window* window, int buttonCode) {
    TimebaseSettings& timebase = program().timebase;
    int steps = clickSteps(program().click, buttonCode);
    for (int i = 0; i < std::abs(steps); ++i) {
        timebase.grooveStep = steps > 0 ? finerGrooveStep(timebase.grooveStep) : coarserGrooveStep(timebase.grooveStep);
    }
    invalidate(window);
}

void applyTempo(Window* window, int tempoHundredths) {
    ProgramState& p = program();
    applySongTempo(*p.state, p.timebase, clampTempo(tempoHundredths));
    Canvas* canvas = windowCanvas(window);
    drawTempoValue(canvas, p.panels);
    releaseCanvas(canvas);
}

// Only the tempo track explains itself; external sync refuses silently.
bool tempoRefused(Window* window) {
    ProgramState& p = program();
    if (p.state->tempoTrackOn) {
        messageBox(window, kTempoTrackActiveMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        waitForRelease();
        return true;
    }
    return p.state->externalSync != 0;
}

// With H = 8 and a field right edge of 100, right is 96: x at or past 88 steps hundredths, x from
// 80 to 87 steps tenths, and smaller x steps the whole number.
void clickTempo(Window* window, Point point, int buttonCode) {
    if (tempoRefused(window)) return;
    ProgramState& p = program();
    const int H = p.panels.units.H;
    int right = rectOf(kTempoField).right - H / 2;
    TempoPart part = point.x >= right - H ? TempoPart::hundredths : point.x >= right - 2 * H ? TempoPart::tenths : TempoPart::whole;
    applyTempo(window, stepTempo(p.timebase.tempoHundredths, part, clickSteps(program().click, buttonCode)));
}

// Ignored while an internal record source is set. Switching thru off also stores a release request
// for the engine.
void toggleMidiThru(Window* window) {
    SequencerState& state = *program().state;
    if (state.internalRecordSource) return;
    state.thruOn = !state.thruOn;
    if (!state.thruOn) std::atomic_ref<uint8_t>(state.releaseThruRequest).store(1);
    invalidate(window);
}

}  // namespace

// Keeps the window responsive by handling pending messages every 2 ms until the left button is up,
// then clears the click state so the next press starts afresh.
void waitForRelease() {
    while (mouseButtonsDown() & kLeftButton) {
        processPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    program().click = ClickState{};
}

bool isTypedEntryField(Point point) {
    int number = fieldAt(point);
    return std::find(std::begin(kTypedEntryFields), std::end(kTypedEntryFields), number) != std::end(kTypedEntryFields) ||
           isTrackListTypedEntry(point) || isArrangementTypedEntry(point);
}

// The five transport buttons wait for the release after acting; forward and rewind return at once.
// A click on no known field is offered to the arrangement first, then to the track list.
void clickAtPoint(Window* window, Point point, int buttonCode) {
    switch (int number = fieldAt(point)) {
        case kSongPositionField:
        case kLeftLocatorField:
        case kRightLocatorField: clickPosition(window, number, point, buttonCode); return;
        case kNumeratorField:
        case kDenominatorField: clickSignature(window, number, buttonCode); return;
        case kGrooveField: clickGroove(window, buttonCode); return;
        case kTempoField: clickTempo(window, point, buttonCode); return;
        case kMidiThruField: toggleMidiThru(window); return;
        case kPlayButton:
        case kStopButton:
        case kPauseButton:
        case kRecordButton:
        case kDropButton:
            transportButtonClick(window, number, buttonCode);
            waitForRelease();
            return;
        case kForwardButton:
        case kRewindButton: transportButtonClick(window, number, buttonCode); return;
        default:
            if (!arrangementClick(window, point, buttonCode)) clickTrackList(window, point, buttonCode);
            return;
    }
}

// The arrangement gets the double click before the preference and view checks. After that, only
// typed-entry fields in the home view open a value box, and the track list handles its own fields.
// Refusals come before the box opens, so nothing is typed in vain. An empty answer counts as
// cancelled.
void doubleClickAtPoint(Window* window, Point point) {
    if (arrangementDoubleClick(window, point)) return;
    ProgramState& p = program();
    if (!p.preferences.allowDoubleClicks || p.view != View::home) return;
    int number = fieldAt(point);
    if (!isTypedEntryField(point)) return;
    if (doubleClickTrackList(window, point)) return;
    if (number == kTempoField && tempoRefused(window)) return;
    if ((number == kNumeratorField || number == kDenominatorField) && refusedBySignatureTrack(window)) return;
    ValueBoxRequest request{window, rectOf(number), 13, "", p.panels.fonts.font[kNormalFont]};
    std::string typed = openValueBox(request);
    if (typed.empty()) return;
    SequencerState& state = *p.state;
    switch (number) {
        case kSongPositionField:
        case kLeftLocatorField:
        case kRightLocatorField: {
            // A typed song position is accepted only while the sequencer is stopped.
            if (number == kSongPositionField && !state.stopped) return;
            auto value = parsePosition(state, p.timebase, typed, 0, false);
            if (!value) return;
            uint32_t limit = number == kSongPositionField ? kLastSongPosition : kLastLocator;
            // Clamped to 0 through the field's limit, so a typed value past kLastSongPosition or
            // kLastLocator stops at the limit.
            std::atomic_ref<uint32_t>(*positionOf(state, number)).store(uint32_t(std::clamp<int32_t>(*value, 0, int32_t(limit))));
            break;
        }
        case kNumeratorField:
        case kDenominatorField: {
            Signature signature = signatureAt(state, state.position);
            auto value = parseInteger(typed);
            if (!value) return;
            if (number == kNumeratorField) signature.numerator = clampNumerator(*value);
            else signature.denominator = songDenominatorFromTyped(*value);
            setSongSignature(window, signature);
            break;
        }
        case kGrooveField: {
            auto value = parseInteger(typed);
            if (value) p.timebase.grooveStep = grooveStepFromTyped(*value);
            break;
        }
        case kTempoField: {
            auto value = parseTempo(typed, p.timebase.tempoHundredths);
            if (value) applyTempo(window, *value);
            break;
        }
        default: break;
    }
    invalidate(window);
}
