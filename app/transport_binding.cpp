/*
 * Connects the main window to one file-scoped Transport. bindTransport points it at the state
 * block and gives it the platform's wait, message and question functions. Every entry point then
 * goes through current(), which copies the program's preferences, tempo, view, quantize settings
 * and undo record into the transport before any transport call. Button clicks and keys run one
 * transport action, then refresh the cycle and punch display and the button pictures and repaint
 * the window. The timer tick repaints only when the periodic update or the button pictures
 * changed. bindTransport must run first, because it resets the whole transport.
 */
#include "app/transport_binding.h"

#include <chrono>
#include <thread>

#include "app/commands.h"
#include "app/program_state.h"
#include "dialogs/click_rule.h"
#include "editors/main_layout.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "transport/record_store.h"
#include "transport/transport_control.h"

namespace {

// The one transport every function here drives; bindTransport replaces it with a default
// Transport.
Transport transport;

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void show(const char* text, MessageIcon icon) {
    // Any icon kind not listed here shows as information.
    unsigned flags = icon == MessageIcon::error         ? kMbIconError
                     : icon == MessageIcon::exclamation ? kMbIconExclamation
                     : icon == MessageIcon::question    ? kMbIconQuestion
                                                        : kMbIconInformation;
    messageBox(program().window, text, kProgramTitle, kMbOk | flags);
}

Answer ask(const char* text, bool withCancel) {
    int answer = messageBox(program().window, text, kProgramTitle,
                            (withCancel ? kMbYesNoCancel : kMbYesNo) | kMbIconQuestion);
    // Any result other than Yes or No, such as closing the box, counts as cancel.
    return answer == kIdYes ? Answer::yes : answer == kIdNo ? Answer::no : Answer::cancel;
}

// The transport reads the program's options and tempo as they are now.
Transport& current() {
    // Copied on every call, so options changed since the last call are in force for this button,
    // key or tick without rebinding.
    ProgramState& p = program();
    transport.twoBarCountIn = p.preferences.twoBarCountIn;
    transport.resetOnStop = p.preferences.resetOnStop;
    transport.chaseEvents = p.preferences.chaseEvents;
    transport.fixedTempoHundredths = p.timebase.tempoHundredths;
    transport.homeView = p.view == View::home;
    transport.mixerOpen = p.view == View::mixer;
    transport.quantize = quantizeSettings(p);
    transport.undo = &p.undo;
    return transport;
}

constexpr int kMemoryKeys = 4;

void setButtonValue(int number, int16_t value) {
    findField(program().panels.tree.array(), number).value = value;
}

// The pictures follow the engine: playing, stopped, recording.
bool showTransportState() {
    const SequencerState& state = *program().state;
    // The engine writes stopped and recording, so they are read through atomic_ref; a nonzero
    // stopped means not playing.
    bool playing = !std::atomic_ref<const int16_t>(state.stopped).load();
    bool recording = std::atomic_ref<const int16_t>(state.recording).load() != 0;
    MainTree& tree = program().panels.tree;
    // The play, stop and record values before the update. Pause and drop mirror stop and record,
    // so they are not compared.
    int16_t before[] = {findField(tree.array(), kPlayButton).value, findField(tree.array(), kStopButton).value,
                        findField(tree.array(), kRecordButton).value};
    setButtonValue(kPlayButton, playing);
    setButtonValue(kStopButton, !playing);
    setButtonValue(kPauseButton, !playing);
    setButtonValue(kRecordButton, recording);
    setButtonValue(kDropButton, recording);
    // True when any compared picture changed. For example, when playing starts, play goes from 0
    // to 1 and stop from 1 to 0.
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
    // index runs from 0 for F1 to 7 for F8: 0 to 3 are position memories, and 4 to 7 become
    // locator memories 0 to 3.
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
    // F1 to F8 are handled even with Control or Alt held. F9 to F11 fall through to the switch and
    // are refused there.
    if (key >= kKeyF1 && key < kKeyF1 + 2 * kMemoryKeys) {
        memoryKey(t, key - kKeyF1, shift);
        return true;
    }
    // Control or Alt refuses every other key.
    if (modifiers & (kModControl | kModAlt)) return false;
    switch (key) {
        case kKeyPad0: playFromStart(t); return true;
        case kKeyPadDecimal: pauseContinue(t); return true;
        case kKeyPadEnter: stopButton(t); return true;
        case kKeyPadMultiply: recordFromStartAsking(t); return true;
        case kKeyPadDivide: recordFromStart(t, RecordMode::overdub); return true;
        case kKeySpace: recordToggle(t, shift); return true;
        case kKeyPadAdd: stepBars(t, 1, false); return true;
        case kKeyPadSubtract: stepBars(t, -1, false); return true;
        case kKeyF12: releaseAndReset(t); return true;
        case 'B':
            // Shift+B is refused, so it is not taken as a drop.
            if (shift) return false;
            dropLastTake(t);
            return true;
        default: return false;
    }
}

}  // namespace

void bindTransport(SequencerState* state) {
    transport = Transport{};
    transport.state = state;
    transport.wait = sleepMs;
    transport.show = show;
    transport.ask = ask;
}

void transportButtonClick(Window* window, int field, int buttonCode) {
    Transport& t = current();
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
        // Forward and rewind step one bar for any button code; only stepBars' last flag depends on
        // which button it was.
        case kForwardButton: stepBars(t, 1, buttonCode == 3 - increaseButton); break;
        case kRewindButton: stepBars(t, -1, buttonCode == 3 - increaseButton); break;
        case kRecordButton:
            // Record and drop act only in the home view or with the mixer open. Elsewhere the
            // click is ignored, but the displays are still refreshed below.
            if (t.homeView || t.mixerOpen) recordButton(t, buttonCode);
            break;
        case kDropButton:
            if (t.homeView || t.mixerOpen) recordToggle(t, keyModifiers() & kModShift);
            break;
        // A field that is not a transport button returns before any refresh or repaint.
        default: return;
    }
    showCycleAndPunch();
    showTransportState();
    invalidate(window);
}

bool transportKey(Window* window, int key, int modifiers) {
    // A refused key leaves the window untouched and returns false.
    if (!runTransportKey(current(), key, modifiers)) return false;
    showCycleAndPunch();
    showTransportState();
    invalidate(window);
    return true;
}

uint32_t headingSongPosition() { return headingPosition(current()); }

void moveSongPosition(uint32_t position) {
    SequencerState& state = *program().state;
    // When stopped, the position is written at once. While playing, the locate is left for the
    // transport's next periodic update.
    if (std::atomic_ref<int16_t>(state.stopped).load()) {
        std::atomic_ref<uint32_t>(state.position).store(position);
        return;
    }
    transport.pendingPosition = position;
    transport.locatePending = true;
}

Transport& programTransport() { return current(); }

bool cycleButton() { return toggleCycle(current()); }
bool punchButton() { return togglePunch(current()); }

void transportTick(Window* window) {
    TransportShown shown = periodicUpdate(current());
    // showTransportState comes first so it runs on every tick; after the || it would be skipped
    // whenever the update reported a change.
    if (showTransportState() || shown != TransportShown::unchanged) invalidate(window);
}

void locateFromEngine(uint32_t tick) { locate(current(), tick); }

void stopForClose() { stopTransport(current(), 1); }
