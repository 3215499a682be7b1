/*
 * Handles single and double clicks on the lower panel's fields. lowerPanelClick finds the field
 * under the point and dispatches: positions, signature, groove and tempo are stepped by the button
 * code, MIDI thru toggles, and transport buttons go to transportButtonClick. A double click on a
 * typed-entry field opens a value box, parses the text by field and stores it. Signature and tempo
 * edits are refused while their tracks are on, and locator writes re-save the cycle start during a
 * cycle.
 */
#include "editors/lower_panel/lower_panel_clicks.h"

#include <algorithm>
#include <cstdlib>

#include "dialogs/click_rule.h"
#include "dialogs/value_box.h"
#include "dialogs/value_fields.h"
#include "dialogs/value_parsers.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/lower_panel_drawing.h"
#include "editors/lower_panel/transport_buttons.h"
#include "drawing/main_panels.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "song/timebase.h"
#include "transport/engine_control.h"
#include "transport/transport_control.h"

namespace {

// Upper bound for the song-position field; the locators use kLastLocator instead.
constexpr uint32_t kLastSongPosition = 0xFF000;
// The fields whose value can be typed into a value box on a double click; isLowerPanelTypedEntry
// tests membership in this list.
constexpr int kTypedEntryFields[] = {kSongPositionField, kLeftLocatorField, kRightLocatorField, kNumeratorField,
                                     kDenominatorField, kGrooveField, kTempoField};

// A new locator while a cycle plays is where the next loop starts.
void storeLocator(Shared<uint32_t>* locator, uint32_t value) {
    locator->store(value);
    if (programValues().state->cycleOn.load()) saveCycleStart(programTransport());
}

Shared<uint32_t>* positionOf(SequencerState& state, int number) {
    switch (number) {
        case kSongPositionField: return &state.position;
        case kLeftLocatorField: return &state.leftLocator;
        case kRightLocatorField: return &state.rightLocator;
        // Null for any other field; clickPosition reads through the result for the two locators,
        // so only these three numbers should reach it.
        default: return nullptr;
    }
}

void clickPosition(Window* window, int number, Point point, int buttonCode) {
    SequencerState& state = *programValues().state;
    const bool song = number == kSongPositionField;
    Shared<uint32_t>* position = positionOf(state, number);
    // The song position steps from where it is heading, so repeated clicks during play build on a
    // pending locate rather than on the position the engine has not yet reached.
    uint32_t from = song ? headingSongPosition() : position->load();
    uint32_t limit = song ? kLastSongPosition : kLastLocator;
    PositionPart part = positionPartAt(point.x, fieldRect(number).right, homeView().panels.units.H, programValues().timebase.simpleBarDisplay);
    int32_t stepped = stepPositionField(state, programValues().timebase, homeView().click, buttonCode, part, int32_t(from), 0, 0,
                                        int32_t(limit));
    if (song) moveSongPosition(uint32_t(stepped));
    else storeLocator(position, uint32_t(stepped));
    // Signature values are redrawn too, because the signature shown is the one in force at the
    // song position, which may have moved.
    Canvas* canvas = windowCanvas(window);
    drawPositions(canvas, homeView().panels);
    drawSignatureValues(canvas, homeView().panels);
    releaseCanvas(canvas);
}

bool refusedBySignatureTrack(Window* window) {
    // Refuses only while the signature track is on, after the message waits for the button to come
    // up and clears the held-button record.
    if (!programValues().state->signatureTrackOn) return false;
    messageBox(window, kSignatureTrackActiveMessage, kProgramTitle, kMbOk | kMbIconExclamation);
    waitForRelease();
    return true;
}

void setSongSignature(Window* window, Signature signature) {
    SequencerState& state = *programValues().state;
    EventRecord* event = state.activeSignature.firstEvent;
    // A signature list with no first event leaves nothing to change, so the call does nothing.
    if (!event) return;
    {
        EngineHalt halt(state);
        changeSignature(state, event, signature);
    }
    // A playing song counts bars and clicks in the new metre at once.
    resynchronise(state);
    invalidate(window);
}

void clickSignature(Window* window, int number, int buttonCode) {
    if (refusedBySignatureTrack(window)) return;
    SequencerState& state = *programValues().state;
    Signature signature = signatureAt(state, state.position.load());
    if (number == kNumeratorField) {
        signature.numerator = stepNumber(homeView().click, buttonCode, signature.numerator, kMinNumerator, kMaxNumerator);
    } else {
        signature.denominator = stepSongDenominator(signature.denominator, clickSteps(homeView().click, buttonCode));
    }
    setSongSignature(window, signature);
}

void clickGroove(Window* window, int buttonCode) {
    TimebaseSettings& timebase = programValues().timebase;
    int steps = clickSteps(homeView().click, buttonCode);
    // Each step moves the groove one stage, finer for a positive count and coarser for a negative
    // one; e.g. steps = -2 calls coarserGrooveStep twice, and zero leaves the groove unchanged.
    for (int i = 0; i < std::abs(steps); ++i) {
        timebase.grooveStep = steps > 0 ? finerGrooveStep(timebase.grooveStep) : coarserGrooveStep(timebase.grooveStep);
    }
    // The whole window is repainted because the position header also shows the groove number (see
    // updatePositionHeader).
    invalidate(window);
}

void applyTempo(Window* window, int tempoHundredths) {
    applySongTempo(*programValues().state, programValues().timebase, clampTempo(tempoHundredths));
    Canvas* canvas = windowCanvas(window);
    drawTempoValue(canvas, homeView().panels);
    releaseCanvas(canvas);
}

bool tempoRefused(Window* window) {
    if (programValues().state->tempoTrackOn) {
        messageBox(window, kTempoTrackActiveMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        waitForRelease();
        return true;
    }
    // Under external sync the tempo is refused silently, without a message.
    return programValues().state->externalSync.load() != 0;
}

void clickTempo(Window* window, Point point, int buttonCode) {
    if (tempoRefused(window)) return;
    const int H = homeView().panels.units.H;
    // The tempo digits sit in cells of width H ending H/2 inside the field's right edge, as
    // drawTempoValue draws them: the last cell sets hundredths, the one before it tenths, anything
    // further left whole beats. E.g. with H = 10 and the field's right at 200, right = 195, so x ≥
    // 185 steps hundredths, 175 to 184 tenths and below 175 whole beats.
    int right = fieldRect(kTempoField).right - H / 2;
    TempoPart part = point.x >= right - H ? TempoPart::hundredths : point.x >= right - 2 * H ? TempoPart::tenths : TempoPart::whole;
    applyTempo(window, stepTempo(programValues().timebase.tempoHundredths, part, clickSteps(homeView().click, buttonCode)));
}

void toggleMidiThru(Window* window) {
    SequencerState& state = *programValues().state;
    // Thru cannot be toggled while an internal record source is set.
    if (state.internalRecordSource) return;
    state.thruOn.store(!state.thruOn.load());
    if (!state.thruOn.load()) releaseThru(state);
    invalidate(window);
}

// What the value box over a field takes.
const char* typedTakes(int number) {
    switch (number) {
        case kTempoField: return kTakesTempo;
        case kNumeratorField:
        case kDenominatorField: return kTakesSignature;
        case kGrooveField: return kTakesNumber;
        default: return positionTakes(programValues().timebase, false);
    }
}

}  // namespace

bool isLowerPanelTypedEntry(Point point) {
    const int number = fieldAt(point);
    return std::find(std::begin(kTypedEntryFields), std::end(kTypedEntryFields), number) != std::end(kTypedEntryFields);
}

bool lowerPanelClick(Window* window, Point point, int buttonCode) {
    switch (int number = fieldAt(point)) {
        case kSongPositionField:
        case kLeftLocatorField:
        case kRightLocatorField: clickPosition(window, number, point, buttonCode); return true;
        case kNumeratorField:
        case kDenominatorField: clickSignature(window, number, buttonCode); return true;
        case kGrooveField: clickGroove(window, buttonCode); return true;
        case kTempoField: clickTempo(window, point, buttonCode); return true;
        case kMidiThruField: toggleMidiThru(window); return true;
        case kPlayButton:
        case kStopButton:
        case kPauseButton:
        case kRecordButton:
        case kDropButton:
            transportButtonClick(window, number, buttonCode);
            waitForRelease();
            return true;
        // Forward and rewind return without waiting for the button to come up, unlike the other
        // transport buttons.
        case kForwardButton:
        case kRewindButton: transportButtonClick(window, number, buttonCode); return true;
        default: return false;
    }
}

bool lowerPanelDoubleClick(Window* window, Point point) {
    if (!isLowerPanelTypedEntry(point)) return false;
    const int number = fieldAt(point);
    // Tempo and signature are checked before the box opens, so a refused field shows no box; the
    // refusal still counts as handled.
    if (number == kTempoField && tempoRefused(window)) return true;
    if ((number == kNumeratorField || number == kDenominatorField) && refusedBySignatureTrack(window)) return true;
    ValueBoxRequest request{window, fieldRect(number), 13, "", homeView().panels.fonts.font[kNormalFont], typedTakes(number)};
    std::string typed = openValueBox(request);
    // An empty entry changes nothing, but the double click still counts as handled.
    if (typed.empty()) return true;
    SequencerState& state = *programValues().state;
    switch (number) {
        case kSongPositionField:
        case kLeftLocatorField:
        case kRightLocatorField: {
            // A typed song position is dropped while the engine runs, whereas a click queues it as
            // a pending locate.
            if (number == kSongPositionField && engineRunning(state)) return true;
            auto value = parsePosition(state, programValues().timebase, typed, 0, false);
            if (!value) return true;
            uint32_t limit = number == kSongPositionField ? kLastSongPosition : kLastLocator;
            // The parsed value is clamped to 0 through the field's limit before it is stored; e.g.
            // a negative result stores 0.
            const uint32_t position = uint32_t(std::clamp<int32_t>(*value, 0, int32_t(limit)));
            if (number == kSongPositionField) state.position.store(position);
            else storeLocator(positionOf(state, number), position);
            break;
        }
        case kNumeratorField:
        case kDenominatorField: {
            // "3/4" in either box sets the whole signature; one number sets the box's part.
            Signature signature = signatureAt(state, state.position.load());
            if (auto both = parseSignature(typed)) {
                signature = *both;
            } else if (auto value = parseInteger(typed)) {
                if (number == kNumeratorField) signature.numerator = clampNumerator(*value);
                else signature.denominator = songDenominatorFromTyped(*value);
            } else {
                return true;
            }
            setSongSignature(window, signature);
            break;
        }
        case kGrooveField: {
            auto value = parseInteger(typed);
            // Unparsable groove text is ignored; a number becomes a groove step through
            // grooveStepFromTyped.
            if (value) programValues().timebase.grooveStep = grooveStepFromTyped(*value);
            break;
        }
        case kTempoField: {
            auto value = parseTempo(typed, programValues().timebase.tempoHundredths);
            if (value) applyTempo(window, *value);
            break;
        }
        default: break;
    }
    // Reached only after the switch, so the early returns above skip this repaint.
    invalidate(window);
    return true;
}
