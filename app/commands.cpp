/*
 * Routes every main-window command id to its handler and decides which ids this build supports.
 * dispatchCommand tests in a fixed order: quantize commands, the process-tempo button while the
 * event list is open, offerCommand, availability, the zoom, recent-file and preference ranges, the
 * track functions, and finally a switch of single ids. Preference flags live partly in the
 * sequencer state and partly in Preferences. setPreference and preferenceOn must map the same ids
 * to the same fields, because togglePreference reads one and writes the other. The greying
 * functions only ever disable, using commandAvailable as the single list of supported ids.
 */
#include "app/commands.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "app/about_box.h"
#include "app/note_pad.h"
#include "app/panel_list.h"
#include "app/recent_files.h"
#include "app/settings_binding.h"
#include "app/shell_state.h"
#include "app/song_commands.h"
#include "app/window_layout.h"
#include "state/engine_lock.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_window.h"
#include "editors/grid/grid_editor.h"
#include "dialogs/dialog_environment.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/main_buttons.h"
#include "drawing/main_layout.h"
#include "editors/track_list/track_list_clicks.h"
#include "editors/track_list/track_list_columns.h"
#include "editors/undo_history/undo_command.h"
#include "song/timebase.h"
#include "functions/tempo_process/tempo_process_dialog.h"
#include "functions/track_functions.h"
#include "jack_transport/jack_transport.h"
#include "mixer/mixer_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "setup/internal_recording_dialog.h"
#include "setup/midi_setup_dialog.h"
#include "setup/overall_settings_dialog.h"
#include "setup/quantize_settings_dialog.h"

namespace {

// The track function that carries a menu command out, or null.
const FunctionCommand* trackFunctionCommand(int id) {
    // Linear search over every item of every track function; the first function owning the id
    // wins.
    for (const FunctionCommand& function : TrackFunctions::commands)
        for (const FunctionItem& item : function.items)
            if (item.id == id) return &function;
    return nullptr;
}

// Exactly the ids togglePreference handles; commandAvailable only accepts ids from this list
// inside the kMidiClickCommand..kRememberPathsCommand range, so any gap in that range stays
// unavailable.
constexpr int kPreferenceIds[] = {kMidiClickCommand, kClickAlwaysCommand, kClockOutCommand,
                                  kResetOnStopCommand, kActualPositionCommand, kTwoBarCountInCommand,
                                  kChaseEventsCommand, kSimpleBarDisplayCommand, kShowClockCommand,
                                  kDoubleClicksCommand, kRememberPathsCommand};

// The first three flags belong to the sequencer state, the rest to Preferences; unknown ids change
// nothing.
void setPreference(int id, bool on) {
    SequencerState& state = *programValues().state;
    Preferences& f = programValues().preferences;
    switch (id) {
        case kMidiClickCommand: state.clickOn = on; break;
        case kClickAlwaysCommand: state.playClick = on; break;
        case kClockOutCommand: state.clockOut = on; break;
        case kResetOnStopCommand: f.resetOnStop = on; break;
        case kActualPositionCommand: f.actualPosition = on; break;
        case kTwoBarCountInCommand: f.twoBarCountIn = on; break;
        case kChaseEventsCommand: f.chaseEvents = on; break;
        // The flag is also copied into the timebase, which is where the drawing code reads it.
        case kSimpleBarDisplayCommand: f.simpleBarDisplay = on, programValues().timebase.simpleBarDisplay = on; break;
        case kShowClockCommand: f.showClock = on; break;
        case kDoubleClicksCommand: f.allowDoubleClicks = on; break;
        case kRememberPathsCommand: f.rememberFilePaths = on; break;
        default: break;
    }
}

// Flips the value preferenceOn reports, sets its check mark, then does the extra refresh that only
// some flags need: a repaint, a reopened event list, or showing or hiding the clock field.
void togglePreference(Window* window, int id) {
    bool on = !preferenceOn(id);
    setPreference(id, on);
    checkMenuItem(window, id, on);
    if (id == kSimpleBarDisplayCommand) invalidate(window);
    if (id == kActualPositionCommand) reopenEventList(window);
    if (id == kShowClockCommand) {
        showClockField(on);
        invalidate(window);
    }
}

// The level is the id's offset from kFirstZoomCommand: for example, kFirstZoomCommand + 2 gives
// level 2, and only that menu item is checked. Choosing the current level does nothing. The main
// buttons are destroyed before the new level takes effect, and they are greyed again after the
// relayout.
void changeZoom(Window* window, int level) {
    if (level == programValues().zoomLevel) return;
    destroyMainButtons();
    programValues().zoomLevel = level;
    for (int id = kFirstZoomCommand; id <= kLastZoomCommand; ++id) checkMenuItem(window, id, id - kFirstZoomCommand == level);
    layoutWindow(window);
    relayoutMixer(window);
    greyUnavailableButtons();
    applyDefaultWindowSize(window);
    invalidate(window);
}

// External sync first turns the tempo track off and shows any warning externalSyncChosen returns.
// Internal sync re-applies the song tempo stored in the timebase. Both paths set the two menu
// checks so that exactly one of them is on.
void setSynchronisation(Window* window, bool external) {
    if (external) {
        if (programValues().state->tempoTrackOn) switchTempoTrack(false);
        if (const char* told = externalSyncChosen(*programValues().state))
            messageBox(window, told, kProgramTitle, kMbOk | kMbIconExclamation);
        programValues().state->externalSync.store(1);
    } else {
        programValues().state->externalSync.store(0);
        applySongTempo(*programValues().state, programValues().timebase, programValues().timebase.tempoHundredths);
    }
    checkMenuItem(window, kSyncInternalCommand, !external);
    checkMenuItem(window, kSyncExternalCommand, external);
}

}  // namespace

// Mirror of setPreference: same ids and same fields. An id it does not know reads as off.
bool preferenceOn(int id) {
    const SequencerState& state = *programValues().state;
    const Preferences& f = programValues().preferences;
    switch (id) {
        case kMidiClickCommand: return state.clickOn;
        case kClickAlwaysCommand: return state.playClick;
        case kClockOutCommand: return state.clockOut;
        case kResetOnStopCommand: return f.resetOnStop;
        case kActualPositionCommand: return f.actualPosition;
        case kTwoBarCountInCommand: return f.twoBarCountIn;
        case kChaseEventsCommand: return f.chaseEvents;
        case kSimpleBarDisplayCommand: return f.simpleBarDisplay;
        case kShowClockCommand: return f.showClock;
        case kDoubleClicksCommand: return f.allowDoubleClicks;
        case kRememberPathsCommand: return f.rememberFilePaths;
        default: return false;
    }
}

// Track functions, the zoom and recent-file ranges and the listed preferences come first. Anything
// else must be named in the switch.
bool commandAvailable(int id) {
    if (trackFunctionCommand(id)) return true;
    if (id >= kFirstZoomCommand && id <= kLastZoomCommand) return true;
    if (id >= kFirstRecentFileId && id <= kLastRecentFileId) return true;
    if (id >= kMidiClickCommand && id <= kRememberPathsCommand)
        return std::find(std::begin(kPreferenceIds), std::end(kPreferenceIds), id) != std::end(kPreferenceIds);
    switch (id) {
        case kQuitCommand: case kLoadSongCommand: case kSaveSongCommand: case kLoadMidiCommand: case kSaveMidiCommand:
        case kLoadPatternCommand: case kSavePatternCommand: case kLoadTrackCommand: case kSaveTrackCommand:
        case kUsingHelpCommand: case kHelpIndexCommand: case kTutorialCommand: case kAboutCommand: case kClearSongCommand:
        case kFullVolumeCommand: case kNotePadCommand: case kDefaultWindowCommand: case kSyncInternalCommand: case kSyncExternalCommand:
        case kMixerButton: case kSoloButton: case kTempoTrackButton: case kSignTrackButton: case kCycleButton: case kPunchButton:
        case kUndoCommand: case kUndoButton: case kRedoCommand: case kMidiSetupCommand: case kOverallSettingsCommand: case kQuantizeSettingsCommand:
        case kInternalRecordingCommand:
        case kEventButton: case kEventEditorCommand: case kTempoTrackEditorCommand: case kSignatureTrackEditorCommand:
        case kGridButton: case kGridEditorCommand:
            return true;
        default: return false;
    }
}

// Rebuilds every check mark from the stored flags; dispatchCommand calls it after dialogs that may
// change them.
void setPreferenceChecks(Window* window) {
    for (int id : kPreferenceIds) checkMenuItem(window, id, preferenceOn(id));
    checkMenuItem(window, kSyncInternalCommand, !programValues().state->externalSync.load());
    checkMenuItem(window, kSyncExternalCommand, programValues().state->externalSync.load());
    for (int id = kFirstZoomCommand; id <= kLastZoomCommand; ++id) checkMenuItem(window, id, id - kFirstZoomCommand == programValues().zoomLevel);
}

// Only items that exist in the menu are touched, and an item is never enabled again here.
void greyUnavailableCommands(Window* window) {
    for (int id = 1; id < kQuantizeCommandBase; ++id) {  // the main menu's ids lie below the pop-ups'
        if (menuItemExists(window, id) && !commandAvailable(id)) enableMenuItem(window, id, false);
    }
}

// The button places come from the current panel units; places[i] describes homeView().buttons[i],
// so index i greys that button.
void greyUnavailableButtons() {
    ButtonPlace places[kMainButtonCount];
    mainButtonPlaces(homeView().panels.units, false, places);
    for (int i = 0; i < kMainButtonCount; ++i) {
        if (!commandAvailable(places[i].id)) enableButton(homeView().buttons[i], false);
    }
}

namespace {

// The conductor editor open, whose chain the measures change instead of the MIDI tracks.
ConductorEditor conductorEditor() {
    // Only an open tempo or signature editor counts; a closed editor or a MIDI-track editor gives
    // none.
    const EventListEditor& editor = eventListEditor();
    if (!editor.open) return ConductorEditor::none;
    switch (editor.kind) {
        case EditorKind::tempo: return ConductorEditor::tempo;
        case EditorKind::signature: return ConductorEditor::signature;
        case EditorKind::track: break;
    }
    return ConductorEditor::none;
}

// An editor takes the upper area from the mixer.
void openEditor(Window* window, EditorKind kind) {
    // Nothing opens when mixerGivesWay refuses.
    if (mixerGivesWay(window)) openEventList(window, kind);
}

}  // namespace

// Focus goes back to the window first. The process-tempo button is claimed here only while the
// event list is open, and it refreshes the list only when processing reports a change.
// offerCommand then gets the id before the availability check, and any id it takes goes no
// further.
void dispatchCommand(Window* window, int id) {
    setFocus(window);
    if (isQuantizeCommand(id)) return chooseQuantize(window, id);
    if (id == kProcessTempoButton && eventListOpen()) {
        if (processTempoTrackCommand(window)) refreshEventList(window);
        return;
    }
    if (offerCommand(window, id)) return;
    if (!commandAvailable(id)) return;
    if (id >= kFirstZoomCommand && id <= kLastZoomCommand) return changeZoom(window, id - kFirstZoomCommand);
    if (id >= kFirstRecentFileId && id <= kLastRecentFileId) return openRecentFile(window, id);
    if (id >= kMidiClickCommand && id <= kRememberPathsCommand) return togglePreference(window, id);
    if (const FunctionCommand* function = trackFunctionCommand(id)) return function->run(window, id, conductorEditor());
    switch (id) {
        case kHelpIndexCommand: openHelp("index"); return;
        case kTutorialCommand: openHelp("tutorial"); return;
        case kUsingHelpCommand: openHelp("using_help"); return;
        case kUndoCommand:
        case kUndoButton:
            // The undo slot's button stays highlighted for as long as undoCommand runs, whichever
            // way the command came in.
            setButtonHighlight(homeView().buttons[kUndoSlot], true);
            undoCommand(window);
            setButtonHighlight(homeView().buttons[kUndoSlot], false);
            return;
        case kRedoCommand: redoCommand(window); return;
        case kMixerButton:
            // The event list is closed before the mixer takes over the upper area.
            closeEventList(window);
            openMixer(window, shell().gmMenu);
            return;
        // Quit goes through the window's ordinary Close handling rather than ending the program
        // here.
        case kQuitCommand: sendMessage(window, Message::Close); return;
        case kLoadSongCommand: loadSongCommand(window); return;
        case kSaveSongCommand: saveSongCommand(window); return;
        case kLoadMidiCommand: loadMidiCommand(window); return;
        case kSaveMidiCommand: saveMidiCommand(window); return;
        case kLoadPatternCommand: loadPatternCommand(window); return;
        case kSavePatternCommand: savePatternCommand(window); return;
        case kLoadTrackCommand: loadTrackCommand(window); return;
        case kSaveTrackCommand: saveTrackCommand(window); return;
        case kAboutCommand: showAboutBox(window); return;
        case kClearSongCommand: clearSongCommand(window); return;
        // Only stores a request flag in the shared state; nothing else is done on this thread.
        case kFullVolumeCommand: programValues().state->fullVolumeRequest.store(1); return;
        case kNotePadCommand: showNotePad(window); return;
        case kMidiSetupCommand:
            // Settings are saved only when the dialog returns true. The mixer is repainted either
            // way so that its program row shows the current names.
            if (midiSetupDialog(homeDialogEnvironment(window), programValues().generalMidiChannels)) saveSettings(window);
            if (programValues().view == View::mixer) invalidate(window);  // the program row's names
            return;
        case kOverallSettingsCommand:
            overallSettingsDialog(homeDialogEnvironment(window), programValues().values);
            setPreferenceChecks(window);  // the JACK transport chosen there may have switched external sync off
            return;
        case kQuantizeSettingsCommand:
            quantizeSettingsDialog(homeDialogEnvironment(window), programValues().quantizeMethod, programValues().values);
            return;
        case kInternalRecordingCommand:
            internalRecordingDialog(homeDialogEnvironment(window));
            setPreferenceChecks(window);
            return;
        case kDefaultWindowCommand: applyDefaultWindowSize(window); return;
        case kSyncInternalCommand: setSynchronisation(window, false); return;
        case kSyncExternalCommand: setSynchronisation(window, true); return;
        case kEventButton: case kEventEditorCommand: openEditor(window, EditorKind::track); return;
        case kGridButton: case kGridEditorCommand: if (mixerGivesWay(window)) openGridEditor(window); return;
        case kTempoTrackEditorCommand: openEditor(window, EditorKind::tempo); return;
        case kSignatureTrackEditorCommand: openEditor(window, EditorKind::signature); return;
        default: return;
    }
}
