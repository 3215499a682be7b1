/*
 * Creates, destroys and updates the main push buttons kept in HomeView::buttons, and handles their
 * commands: solo, cycle, punch, tempo track and signature track. Each toggle sets its button's
 * highlight again to match the new state. Switches the engine reads are made inside an EngineHalt
 * scope and followed by resynchronise once that scope has ended.
 */
#include "editors/lower_panel/main_buttons.h"

#include "state/engine_lock.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/system_texts.h"
#include "song/timebase.h"
#include "transport/engine_control.h"
#include "transport/transport_control.h"

namespace {

void toggleSolo() {
    HomeView& home = homeView();
    SequencerState& state = *programValues().state;
    home.soloOn = !home.soloOn;
    // Only the player being edited, parallel or main, is restricted to the current track.
    int player = state.editParallel ? 1 : 0;
    for (int track = 0; track < kTracksPerPattern; ++track) {
        state.trackEnabled[player][track] = !home.soloOn || track == state.currentTrack;
    }
    // Turning solo off re-enables every track in every set, not only the edited player's.
    if (!home.soloOn) {
        for (auto& set : state.trackEnabled)
            for (uint8_t& enabled : set) enabled = 1;
    } else {
        // The engine plays no note-off of a silenced track: what sounds is released now.
        releaseAllNotes(state);
    }
    // The solo highlight follows home.soloOn, a flag of the view rather than of the sequencer
    // state.
    setButtonHighlight(home.buttons[kSoloSlot], home.soloOn);
}

void toggleSignatureTrack() {
    SequencerState& state = *programValues().state;
    {
        EngineHalt halt(state);
        state.signatureTrackOn = !state.signatureTrackOn;
        // The active signature is swapped between the signature track and the default one while
        // the engine is halted, so the engine does not run during the switch.
        state.activeSignature = state.signatureTrackOn ? state.signatureTrack : state.defaultSignature;
    }
    resynchronise(state);
    setButtonHighlight(homeView().buttons[kSignSlot], state.signatureTrackOn);
}

}  // namespace

void createMainButtons(Window* window) {
    HomeView& home = homeView();
    ButtonPlace places[kMainButtonCount];
    mainButtonPlaces(home.panels.units, programValues().preferences.showClock, places);
    for (int i = 0; i < kMainButtonCount; ++i) {
        home.buttons[i] = createPushButton(window, places[i].id, places[i].text, places[i].x, places[i].y,
                                           places[i].width, places[i].height);
        setButtonFont(home.buttons[i], home.panels.fonts.font[kSmallFont]);
    }
}

void destroyMainButtons() {
    for (PushButton*& button : homeView().buttons) {
        // A failed destroy only shows a message; the slot is cleared either way.
        if (button && !destroyPushButton(button)) {
            messageBox(nullptr, "ERROR! Could not destroy child window", kProgramTitle, kMbOk | kMbIconExclamation);
        }
        button = nullptr;
    }
}

bool mainButtonCommand(Window* window, int id) {
    SequencerState& state = *programValues().state;
    switch (id) {
        case kSoloButton: toggleSolo(); return true;
        case kCycleButton:
            // Highlights are refreshed only when toggleCycle reports a change.
            if (toggleCycle(programTransport())) showCycleAndPunch();
            return true;
        case kPunchButton:
            // Punch cannot be toggled while an editor view is shown; the command still counts as
            // handled.
            if (programValues().view == View::editor) return true;
            if (togglePunch(programTransport())) showCycleAndPunch();
            return true;
        case kTempoTrackButton:
            switchTempoTrack(!state.tempoTrackOn);
            invalidate(window);
            return true;
        case kSignTrackButton:
            toggleSignatureTrack();
            invalidate(window);
            return true;
        default: return false;
    }
}

void switchTempoTrack(bool on) {
    ProgramValues& shared = programValues();
    {
        EngineHalt halt(*shared.state);
        shared.state->tempoTrackOn = on;
    }
    // Switching the tempo track off applies the fixed tempo again, so the song no longer keeps the
    // tempo the track last set.
    if (!on) applySongTempo(*shared.state, shared.timebase, shared.timebase.tempoHundredths);
    resynchronise(*shared.state);
    setButtonHighlight(homeView().buttons[kTempoSlot], on);
}

void showMainButtonStates() {
    HomeView& home = homeView();
    const SequencerState& state = *programValues().state;
    setButtonHighlight(home.buttons[kTempoSlot], state.tempoTrackOn);
    setButtonHighlight(home.buttons[kSignSlot], state.signatureTrackOn);
    showCycleAndPunch();
    setButtonHighlight(home.buttons[kSoloSlot], home.soloOn);
}

void showCycleAndPunch() {
    const SequencerState& state = *programValues().state;
    setButtonHighlight(homeView().buttons[kCycleSlot], state.cycleOn.load());
    setButtonHighlight(homeView().buttons[kPunchSlot], state.punchEnabled.load());
}

void showClockField(bool on) {
    HomeView& home = homeView();
    home.panels.showClock = on;
    MainTree& tree = home.panels.tree;
    if (on) showField(tree.array(), kClockField);
    else hideField(tree.array(), kClockField);
    // Showing the clock moves the Undo and Mixer buttons 4H to the left, and hiding it moves them
    // back; e.g. with H = 10 they shift by −40 or +40 pixels.
    const int shift = on ? -4 * home.panels.units.H : 4 * home.panels.units.H;
    for (int slot : {kUndoSlot, kMixerSlot}) {
        Rect r = buttonRect(home.buttons[slot]);
        moveButton(home.buttons[slot], r.left + shift, r.top, width(r), height(r));
    }
}
