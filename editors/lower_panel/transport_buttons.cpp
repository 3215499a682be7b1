/*
 * Turns clicks on the lower panel's transport buttons and the transport keys into actions on the
 * program's one Transport, and follows each with the same refresh: transport options kept, Cycle
 * and Punch shown, the play, stop and record pictures set from the engine, and the window
 * invalidated. Keys are matched in runTransportKey, which reports whether it used the key, so
 * unused keys pass on with no redraw. The timer tick merges the periodic and JACK transport
 * updates and shows the external tempo only while external sync is on. It redraws only when the
 * pictures or the transport display changed, then answers the timebase state with a question or a
 * notice.
 */
#include "editors/lower_panel/transport_buttons.h"

#include "dialogs/click_rule.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/main_buttons.h"
#include "jack_transport/jack_transport.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"
#include "transport/record_start.h"
#include "transport/record_store.h"
#include "transport/transport_control.h"

namespace {

// Four position memories on F1 to F4 and four locator pairs on F5 to F8; the F-key range in
// runTransportKey is twice this count.
constexpr int kMemoryKeys = 4;

// Only sets the field's value; the picture appears when the caller invalidates the window.
void setButtonValue(int number, int16_t value) {
    findField(homeView().panels.tree.array(), number).value = value;
}

// The pictures follow the engine: playing, stopped, recording.
bool showTransportState() {
    // The flags are atomics written by the engine, read once so every button below is set from the
    // same snapshot.
    const SequencerState& state = *programValues().state;
    bool playing = !state.stopped.load();
    bool recording = state.recording.load() != 0;
    MainTree& tree = homeView().panels.tree;
    // Pause is set together with stop and drop with record, so comparing play, stop and record is
    // enough to tell a change.
    int16_t before[] = {findField(tree.array(), kPlayButton).value, findField(tree.array(), kStopButton).value,
                        findField(tree.array(), kRecordButton).value};
    setButtonValue(kPlayButton, playing);
    setButtonValue(kStopButton, !playing);
    setButtonValue(kPauseButton, !playing);
    setButtonValue(kRecordButton, recording);
    setButtonValue(kDropButton, recording);
    // Stopped before and playing now: play was 0 and becomes 1, so this returns true and the tick
    // redraws.
    return before[0] != playing || before[1] != !playing || before[2] != recording;
}

// Left replaces (asking first while the mixer is open), right overdubs.
void recordButton(Transport& t, int buttonCode) {
    // Any other button code does nothing.
    if (buttonCode == kLeftButton) recordFromStartAsking(t);
    if (buttonCode == kRightButton) recordFromStart(t, RecordMode::overdub);
}

// F1 to F4 recall a position, F5 to F8 a pair of locators; with Shift they store them.
void memoryKey(Transport& t, int index, bool store) {
    // Indexes 0 to 3 are positions; 4 to 7 become locator pairs 0 to 3, so F6 (index 5) uses
    // locator pair 1.
    if (index < kMemoryKeys) {
        if (store) storePositionMemory(t, index);
        else recallPositionMemory(t, index);
    } else {
        if (store) storeLocatorMemory(t, index - kMemoryKeys);
        else recallLocatorMemory(t, index - kMemoryKeys);
    }
}

bool runTransportKey(Transport& t, int key, int modifiers) {
    const bool shift = modifiers & kModShift;
    // Checked before the Ctrl and Alt test, so the F1 to F8 memories also work with Ctrl or Alt
    // held; Shift chooses store over recall.
    if (key >= kKeyF1 && key < kKeyF1 + 2 * kMemoryKeys) {
        memoryKey(t, key - kKeyF1, shift);
        return true;
    }
    // Every other transport key with Ctrl or Alt is left to other handlers.
    if (modifiers & (kModControl | kModAlt)) return false;
    // Beside each keypad key, a key a laptop has: the same sign on the main keys, and the
    // comma beside the point for the keypad's Enter (the main Enter closes the mixer).
    switch (key) {
        case kKeyPad0: case '0': playFromStart(t); return true;
        case kKeyPadDecimal: case '.': pauseContinue(t); return true;
        case kKeyPadEnter: case ',': stopButton(t); return true;
        case kKeyPadMultiply: case '*': recordFromStartAsking(t); return true;
        case kKeyPadDivide: case '/': recordFromStart(t, RecordMode::overdub); return true;
        case kKeySpace: recordToggle(t, shift); return true;
        // '=' is taken with '+' so the forward step needs no Shift on layouts where '+' is shifted
        // '='.
        case kKeyPadAdd: case '+': case '=': stepBars(t, 1, false); return true;
        case kKeyPadSubtract: case '-': stepBars(t, -1, false); return true;
        case kKeyF12: releaseAndReset(t); return true;
        case 'B':
            // Shift+B is not a transport key and is passed on.
            if (shift) return false;
            dropLastTake(t);
            return true;
        default: return false;
    }
}

}  // namespace

// Play, stop and pause take the left button only; forward and rewind take any button and pass
// whether its code equals 3 - increaseButton.
void transportButtonClick(Window* window, int field, int buttonCode) {
    Transport& t = programTransport();
    switch (field) {
        case kPlayButton:
            if (buttonCode == kLeftButton) playFromStart(t);
            break;
        case kStopButton:
            if (buttonCode == kLeftButton) stopButton(t);
            break;
        case kPauseButton:
            if (buttonCode == kLeftButton) pauseContinue(t);
            break;
        case kForwardButton: stepBars(t, 1, buttonCode == 3 - increaseButton); break;
        case kRewindButton: stepBars(t, -1, buttonCode == 3 - increaseButton); break;
        case kRecordButton:
            // Record and drop act only in the home view or with the mixer open; elsewhere the
            // click still leads to the refresh below.
            if (t.homeView || t.mixerOpen) recordButton(t, buttonCode);
            break;
        case kDropButton:
            if (t.homeView || t.mixerOpen) recordToggle(t, keyModifiers() & kModShift);
            break;
        // A field that is not a transport button returns before the refresh, so it causes no
        // redraw.
        default: return;
    }
    // The same refresh as transportKey: options kept, then switch and picture states, then one
    // invalidation.
    keepTransportOptions();
    showCycleAndPunch();
    showTransportState();
    invalidate(window);
}

bool transportKey(Window* window, int key, int modifiers) {
    // A key not used returns false with nothing refreshed.
    if (!runTransportKey(programTransport(), key, modifiers)) return false;
    keepTransportOptions();
    showCycleAndPunch();
    showTransportState();
    invalidate(window);
    return true;
}

// Returns what the toggle returns, for the caller to show.
bool cycleButton() { return toggleCycle(programTransport()); }
bool punchButton() { return togglePunch(programTransport()); }

void transportTick(Window* window) {
    Transport& t = programTransport();
    TransportShown shown = periodicUpdate(t);
    // The JACK result replaces the periodic one only when it changed something.
    if (const TransportShown moved = jackTransportUpdate(t); moved != TransportShown::unchanged) shown = moved;
    // Zero when not externally synced.
    homeView().panels.externalTempo = t.state->externalSync.load() ? t.shownTempo : 0;
    // showTransportState comes first in the condition, so the pictures are set on every tick and
    // not only when the display is unchanged.
    if (showTransportState() || shown != TransportShown::unchanged) invalidate(window);
    // Refused, the user may have TAVELO lead all the same; taken away, TAVELO follows.
    const midi::Timebase taken = timebaseTaken(*t.state);
    // A refused timebase asks the yes/no question; any other state shows a notice only when
    // timebaseTakenMessage gives text, and nothing when it gives null.
    if (taken == midi::Timebase::refused) {
        if (messageBox(window, kTakeTimebaseQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes)
            takeTimebase(*t.state);
    } else if (const char* told = timebaseTakenMessage(taken)) {
        messageBox(window, told, kProgramTitle, kMbOk | kMbIconInformation);
    }
}

