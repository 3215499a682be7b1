#include "app/commands.h"

#include <initializer_list>

#include "app/about_box.h"
#include "app/note_pad.h"
#include "app/recent_files.h"
#include "app/settings_binding.h"
#include "app/shell_state.h"
#include "app/song_commands.h"
#include "app/window_layout.h"
#include "driver/state/engine_lock.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_window.h"
#include "editors/grid/grid_editor.h"
#include "editors/home/dialog_environment.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/lower_panel/main_buttons.h"
#include "editors/main_layout.h"
#include "editors/track_list/track_list_clicks.h"
#include "editors/track_list/track_list_columns.h"
#include "editors/track_list/undo_command.h"
#include "files/clear_song.h"
#include "functions/check_track/check_track_command.h"
#include "functions/copy_pattern/copy_pattern_dialog.h"
#include "functions/copy_segment/copy_segment_dialog.h"
#include "functions/copy_track/copy_track_dialog.h"
#include "functions/delete_events/delete_events_dialog.h"
#include "functions/freeze_track/freeze_commands.h"
#include "functions/measures/measures_dialog.h"
#include "functions/mirror_pitches/mirror_pitches_dialog.h"
#include "functions/mixdown/mixdown_command.h"
#include "functions/modify_track/modify_track_dialog.h"
#include "functions/note_length/note_length_dialog.h"
#include "functions/note_overlap/note_overlap_command.h"
#include "functions/push_track/push_track_dialog.h"
#include "functions/remix/remix_command.h"
#include "functions/reverse_pitches/reverse_pitches_command.h"
#include "functions/tempo_process/tempo_process_dialog.h"
#include "jack_transport/jack_transport.h"
#include "mixer/mixer_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "transport/setup/internal_recording_dialog.h"
#include "transport/setup/midi_setup_dialog.h"
#include "transport/setup/overall_settings_dialog.h"
#include "transport/setup/quantize_settings_dialog.h"

namespace {

enum CommandId : int {
    kQuit = 1,
    kLoadSong = 1101,
    kSaveSong = 1102,
    kLoadMidi = 1105,
    kSaveMidi = 1106,
    kLoadPattern = 1107,
    kSavePattern = 1108,
    kLoadTrack = 1109,
    kSaveTrack = 1110,
    kUsingHelp = 1111,
    kHelpIndex = 1112,
    kTutorial = 1113,
    kAbout = 1120,
    kClearSong = 1201,
    kModifyTrack = 2101,
    kCopyTrack = 2102,
    kCopyPattern = 2103,
    kPushTrack = 2104,
    kDeleteEvents = 2105,
    kKeepEvents = 2106,
    kTransformEvents = 2107,
    kUndo = 2108,
    kMirrorPitches = 2109,
    kReversePitches = 2110,
    kCopyTrackSegment = 2111,
    kCopyPatternSegment = 2112,
    kMidiSetup = 3101,
    kCheckTrack = 3102,
    kCheckNoteOverlap = 3103,
    kChangeNoteLength = 3104,
    kFreezeQuantize = 3105,
    kFreezeTrackParameters = 3106,
    kInsertMeasures = 3107,
    kDeleteMeasures = 3108,
    kMixdown = 3109,
    kRemixByNote = 3110,
    kRemixByChannel = 3111,
    kOverallSettings = 3201,
    kTempoTrackEditor = 3203,
    kSignatureTrackEditor = 3204,
    kQuantizeSettings = 3202,
    kInternalRecording = 3205,
    kFullVolume = 3206,
    kNotePad = 3207,
    kDefaultWindow = 3210,
    kSyncInternal = 3211,
    kSyncExternal = 3212,
    kEventEditor = 3213,
    kGridEditor = 3214,
    kFirstZoom = 3228,
    kLastZoom = 3233,
    kMidiClick = 3301,
    kClickAlways = 3302,
    kClockOut = 3303,
    kResetOnStop = 3305,
    kActualPosition = 3306,
    kTwoBarCountIn = 3307,
    kChaseEvents = 3308,
    kSimpleBarDisplay = 3309,
    kShowClock = 3310,
    kAllowDoubleClicks = 3311,
    kRememberPaths = 3312,
    kLastRecentFile = 3808,
};

constexpr int kPreferenceIds[] = {kMidiClick, kClickAlways, kClockOut, kResetOnStop, kActualPosition,
                                  kTwoBarCountIn, kChaseEvents, kSimpleBarDisplay, kShowClock,
                                  kAllowDoubleClicks, kRememberPaths};

void setPreference(int id, bool on) {
    SequencerState& state = *programValues().state;
    Preferences& f = programValues().preferences;
    switch (id) {
        case kMidiClick: state.clickOn = on; break;
        case kClickAlways: state.playClick = on; break;
        case kClockOut: state.clockOut = on; break;
        case kResetOnStop: f.resetOnStop = on; break;
        case kActualPosition: f.actualPosition = on; break;
        case kTwoBarCountIn: f.twoBarCountIn = on; break;
        case kChaseEvents: f.chaseEvents = on; break;
        case kSimpleBarDisplay: f.simpleBarDisplay = on, programValues().timebase.simpleBarDisplay = on; break;
        case kShowClock: f.showClock = on; break;
        case kAllowDoubleClicks: f.allowDoubleClicks = on; break;
        case kRememberPaths: f.rememberFilePaths = on; break;
        default: break;
    }
}

void togglePreference(Window* window, int id) {
    bool on = !preferenceOn(id);
    setPreference(id, on);
    checkMenuItem(window, id, on);
    if (id == kSimpleBarDisplay) invalidate(window);
    if (id == kActualPosition) reopenEventList(window);
    if (id == kShowClock) {
        homeView().panels.showClock = on;
        MainTree& tree = homeView().panels.tree;
        if (on) showField(tree.array(), kClockField);
        else hideField(tree.array(), kClockField);
        int shift = on ? -4 * homeView().panels.units.H : 4 * homeView().panels.units.H;
        for (int slot : {kUndoSlot, kMixerSlot}) {
            Rect r = buttonRect(homeView().buttons[slot]);
            moveButton(homeView().buttons[slot], r.left + shift, r.top, width(r), height(r));
        }
        invalidate(window);
    }
}

void changeZoom(Window* window, int level) {
    if (level == programValues().zoomLevel) return;
    destroyMainButtons();
    programValues().zoomLevel = level;
    for (int id = kFirstZoom; id <= kLastZoom; ++id) checkMenuItem(window, id, id - kFirstZoom == level);
    layoutWindow(window);
    relayoutMixer(window);
    greyUnavailableButtons();
    applyDefaultWindowSize(window);
    invalidate(window);
}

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
    checkMenuItem(window, kSyncInternal, !external);
    checkMenuItem(window, kSyncExternal, external);
}

}  // namespace

bool preferenceOn(int id) {
    const SequencerState& state = *programValues().state;
    const Preferences& f = programValues().preferences;
    switch (id) {
        case kMidiClick: return state.clickOn;
        case kClickAlways: return state.playClick;
        case kClockOut: return state.clockOut;
        case kResetOnStop: return f.resetOnStop;
        case kActualPosition: return f.actualPosition;
        case kTwoBarCountIn: return f.twoBarCountIn;
        case kChaseEvents: return f.chaseEvents;
        case kSimpleBarDisplay: return f.simpleBarDisplay;
        case kShowClock: return f.showClock;
        case kAllowDoubleClicks: return f.allowDoubleClicks;
        case kRememberPaths: return f.rememberFilePaths;
        default: return false;
    }
}

bool commandAvailable(int id) {
    if (id >= kFirstZoom && id <= kLastZoom) return true;
    if (id >= kFirstRecentFileId && id <= kLastRecentFile) return true;
    if (id >= kMidiClick && id <= kRememberPaths) return id != 3304;
    switch (id) {
        case kQuit: case kLoadSong: case kSaveSong: case kLoadMidi: case kSaveMidi:
        case kLoadPattern: case kSavePattern: case kLoadTrack: case kSaveTrack:
        case kUsingHelp: case kHelpIndex: case kTutorial: case kAbout: case kClearSong:
        case kFullVolume: case kNotePad: case kDefaultWindow: case kSyncInternal: case kSyncExternal:
        case kMixerButton: case kSoloButton: case kTempoTrackButton: case kSignTrackButton: case kCycleButton: case kPunchButton:
        case kUndo: case kUndoButton: case kMidiSetup: case kOverallSettings: case kQuantizeSettings:
        case kFreezeQuantize: case kFreezeTrackParameters: case kInternalRecording:
        case kCopyTrack: case kCopyPattern: case kDeleteEvents: case kKeepEvents: case kTransformEvents:
        case kCopyTrackSegment: case kCopyPatternSegment: case kCheckTrack:
        case kModifyTrack: case kChangeNoteLength: case kPushTrack: case kInsertMeasures: case kDeleteMeasures:
        case kCheckNoteOverlap:
        case kMirrorPitches: case kReversePitches: case kMixdown: case kRemixByNote: case kRemixByChannel:
        case kEventButton: case kEventEditor: case kTempoTrackEditor: case kSignatureTrackEditor:
        case kGridButton: case kGridEditor:
            return true;
        default: return false;
    }
}

void setPreferenceChecks(Window* window) {
    for (int id : kPreferenceIds) checkMenuItem(window, id, preferenceOn(id));
    checkMenuItem(window, kSyncInternal, !programValues().state->externalSync.load());
    checkMenuItem(window, kSyncExternal, programValues().state->externalSync.load());
    for (int id = kFirstZoom; id <= kLastZoom; ++id) checkMenuItem(window, id, id - kFirstZoom == programValues().zoomLevel);
}

void greyUnavailableCommands(Window* window) {
    for (int id = 1; id < 4000; ++id) {
        if (menuItemExists(window, id) && !commandAvailable(id)) enableMenuItem(window, id, false);
    }
}

void greyUnavailableButtons() {
    ButtonPlace places[kMainButtonCount];
    mainButtonPlaces(homeView().panels.units, false, places);
    for (int i = 0; i < kMainButtonCount; ++i) {
        if (!commandAvailable(places[i].id)) enableButton(homeView().buttons[i], false);
    }
}

namespace {

// The conductor editor open, which the measures dialog changes instead of the MIDI tracks.
MeasuresEditor measuresEditor() {
    const EventListEditor& editor = eventListEditor();
    if (!editor.open) return MeasuresEditor::none;
    switch (editor.kind) {
        case EditorKind::tempo: return MeasuresEditor::tempo;
        case EditorKind::signature: return MeasuresEditor::signature;
        case EditorKind::track: break;
    }
    return MeasuresEditor::none;
}

// An editor takes the upper area from the mixer.
void openEditor(Window* window, EditorKind kind) {
    closeMixer(window);
    openEventList(window, kind);
}

}  // namespace

void dispatchCommand(Window* window, int id) {
    setFocus(window);
    if (isQuantizeCommand(id)) return chooseQuantize(window, id);
    if (mixerCommand(window, id)) return;
    if (id == kProcessTempoButton && eventListOpen()) {
        if (processTempoTrackCommand(window)) refreshEventList(window);
        return;
    }
    if (gridCommand(window, id)) return;
    if (eventListCommand(window, id)) return;
    if (!commandAvailable(id)) return;
    if (mainButtonCommand(window, id)) return;
    if (id >= kFirstZoom && id <= kLastZoom) return changeZoom(window, id - kFirstZoom);
    if (id >= kFirstRecentFileId && id <= kLastRecentFile) return openRecentFile(window, id);
    if (id >= kMidiClick && id <= kRememberPaths) return togglePreference(window, id);
    switch (id) {
        case kHelpIndex: openHelp("index"); return;
        case kTutorial: openHelp("tutorial"); return;
        case kUsingHelp: openHelp("using_help"); return;
        case kUndo:
        case kUndoButton:
            setButtonHighlight(homeView().buttons[kUndoSlot], true);
            if (!eventListUndo(window)) undoCommand(window);
            setButtonHighlight(homeView().buttons[kUndoSlot], false);
            return;
        case kMixerButton:
            closeEventList(window);
            closeMixer(window);
            openMixer(window, shell().gmMenu);
            return;
        case kQuit: sendMessage(window, Message::Close); return;
        case kLoadSong: loadSongCommand(window); return;
        case kSaveSong: saveSongCommand(window); return;
        case kLoadMidi: loadMidiCommand(window); return;
        case kSaveMidi: saveMidiCommand(window); return;
        case kLoadPattern: loadPatternCommand(window); return;
        case kSavePattern: savePatternCommand(window); return;
        case kLoadTrack: loadTrackCommand(window); return;
        case kSaveTrack: saveTrackCommand(window); return;
        case kAbout: showAboutBox(window); return;
        case kClearSong: clearSongCommand(window); return;
        case kFullVolume: programValues().state->fullVolumeRequest.store(1); return;
        case kNotePad: showNotePad(window); return;
        case kMidiSetup:
            if (midiSetupDialog(homeDialogEnvironment(window), programValues().generalMidiChannels)) saveSettings(window);
            if (programValues().view == View::mixer) invalidate(window);  // the program row's names
            return;
        case kOverallSettings:
            overallSettingsDialog(homeDialogEnvironment(window), programValues().values);
            setPreferenceChecks(window);  // the JACK transport chosen there may have switched external sync off
            return;
        case kQuantizeSettings:
            quantizeSettingsDialog(homeDialogEnvironment(window), programValues().quantizeMethod, programValues().values);
            return;
        case kInternalRecording:
            internalRecordingDialog(homeDialogEnvironment(window));
            setPreferenceChecks(window);
            return;
        case kFreezeQuantize: freezeQuantizeCommand(window); return;
        case kFreezeTrackParameters: freezeTrackParametersCommand(window); return;
        case kDefaultWindow: applyDefaultWindowSize(window); return;
        case kSyncInternal: setSynchronisation(window, false); return;
        case kSyncExternal: setSynchronisation(window, true); return;
        case kCopyTrack: copyTrackCommand(window); return;
        case kCopyPattern: copyPatternCommand(window); return;
        case kCopyTrackSegment: copySegmentCommand(window, false); return;
        case kCopyPatternSegment: copySegmentCommand(window, true); return;
        case kDeleteEvents: eventFunctionCommand(window, EventFunction::remove); return;
        case kKeepEvents: eventFunctionCommand(window, EventFunction::keep); return;
        case kTransformEvents: eventFunctionCommand(window, EventFunction::transform); return;
        case kCheckTrack: checkTrackCommand(window); return;
        case kModifyTrack: modifyTrackCommand(window); return;
        case kChangeNoteLength: changeNoteLengthCommand(window); return;
        case kPushTrack: pushTrackCommand(window); return;
        case kInsertMeasures: measuresCommand(window, false, measuresEditor()); return;
        case kDeleteMeasures: measuresCommand(window, true, measuresEditor()); return;
        case kCheckNoteOverlap: checkNoteOverlapCommand(window); return;
        case kMirrorPitches: mirrorPitchesCommand(window); return;
        case kReversePitches: reversePitchesCommand(window); return;
        case kMixdown: mixdownCommand(window); return;
        case kRemixByNote: remixByNoteCommand(window); return;
        case kRemixByChannel: remixByChannelCommand(window); return;
        case kEventButton: case kEventEditor: openEditor(window, EditorKind::track); return;
        case kGridButton: case kGridEditor: closeMixer(window), openGridEditor(window); return;
        case kTempoTrackEditor: openEditor(window, EditorKind::tempo); return;
        case kSignatureTrackEditor: openEditor(window, EditorKind::signature); return;
        default: return;
    }
}
