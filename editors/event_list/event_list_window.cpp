/*
 * Opens and closes the event list editor over the main view. Opening checks recording and track
 * data and greys menu items, recording each in editor.greyed. It builds a tree of screen fields,
 * swaps it in as the upper frame's children, and creates only the buttons that suit the editor's
 * kind and grid mode. Closing undoes these steps: items it greyed are enabled again, buttons are
 * destroyed and the upper frame gets its saved children back. All of this lives in the one
 * eventListEditor() state, so openEventList closes an open editor first.
 */
#include "editors/event_list/event_list_window.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <type_traits>

#include "editors/event_list/event_list.h"
#include "editors/home/home_view.h"
#include "editors/lower_panel/main_buttons.h"
#include "files/pattern_track_files.h"
#include "functions/track_functions.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/arrangement.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

// File items, recent files and zoom levels no editor may run while it is open; the track
// functions' items say themselves which editors grey them.
constexpr int kGreyedAlways[] = {kLoadSongCommand, kSaveSongCommand, kLoadMidiCommand, kSaveMidiCommand,
                                 kLoadPatternCommand, kSavePatternCommand, kLoadTrackCommand, kSaveTrackCommand,
                                 kClearSongCommand, kFirstRecentFileId, kFirstRecentFileId + 1,
                                 kFirstRecentFileId + 2, kFirstRecentFileId + 3, kFirstRecentFileId + 4,
                                 kFirstRecentFileId + 5, kFirstRecentFileId + 6, kLastRecentFileId,
                                 kFirstZoomCommand, kFirstZoomCommand + 1, kFirstZoomCommand + 2,
                                 kFirstZoomCommand + 3, kFirstZoomCommand + 4, kLastZoomCommand};

// Counts every track function item at compile time, greyed or not, since each takes a slot in
// editor.greyed.
constexpr size_t functionItemCount() {
    size_t count = 0;
    for (std::span<const FunctionItem> items : TrackFunctions::items) count += items.size();
    return count;
}
// Fails the build if the fixed items plus the function items outnumber the greyed slots.
static_assert(std::size(kGreyedAlways) + functionItemCount() <= std::extent_v<decltype(EventListEditor::greyed)>,
              "a slot for every item an editor may grey");

// Which editors show a button: every editor, track editors, track editors in list mode, any editor
// in list mode, tempo editors, or grid mode.
enum class ButtonMode { all, track, trackList, listModes, tempo, grid };

struct EditorButton {
    int command;
    const char* text;
    int x4, y4, width4;  // in quarters of H and V for x, y; width in quarters of H, plus one pixel
    // Pixels added to the y position after the quarters are scaled.
    int yPixels;
    ButtonMode mode;
    int heightV2 = 0;    // a height of 2V + 1 instead of 5V/4 + 1
};

// x, y and width as the layout gives them, in quarters of H and V plus pixels.
constexpr EditorButton kButtons[kEditorButtonCount] = {
    {5250, "OK", 63 * 4, 17 * 4, 11 * 4, 0, ButtonMode::all},
    {5251, "Unlock", 63 * 4, 12 * 4, 11 * 4, 0, ButtonMode::all},
    {5252, "Delete", 63 * 4, 14 * 4 + 2, 11 * 4, 2, ButtonMode::all},
    {5253, "Cue", 56 * 4 + 2, 14 * 4, 4 * 4, 0, ButtonMode::all, 1},
    {5254, "on", 56 * 4, 3 * 4, 5 * 4, -1, ButtonMode::track},
    {5255, "off", 56 * 4, 4 * 4 + 1, 5 * 4, 0, ButtonMode::track},
    {5256, "prg", 56 * 4, 5 * 4 + 2, 5 * 4, 1, ButtonMode::track},
    {5257, "pw", 56 * 4, 6 * 4 + 3, 5 * 4, 2, ButtonMode::track},
    {5258, "aft", 56 * 4, 8 * 4, 5 * 4, 3, ButtonMode::track},
    {5259, "ctr", 56 * 4, 9 * 4 + 1, 5 * 4, 4, ButtonMode::track},
    {5260, "Qua", 63 * 4, 13 * 4 + 1, 5 * 4, 1, ButtonMode::track},
    {5261, "Deq", 69 * 4, 13 * 4 + 1, 5 * 4, 1, ButtonMode::track},
    {5262, "Step Input", 62 * 4, 4 * 4 + 1, 13 * 4, 0, ButtonMode::track},
    {5263, "Insert Note", 62 * 4, 6 * 4 + 3, 13 * 4, 2, ButtonMode::trackList},
    {5264, "Insert Other", 62 * 4, 8 * 4, 13 * 4, 3, ButtonMode::listModes},
    {5265, "Change Event", 62 * 4, 9 * 4 + 1, 13 * 4, 4, ButtonMode::trackList},
    {5266, "Hide Groove", 62 * 4, 6 * 4 + 3, 13 * 4, 2, ButtonMode::grid},
    {5267, "Snap", 62 * 4, 5 * 4 + 2, 13 * 4, 1, ButtonMode::grid},
    {kProcessTempoButton, "Process...", 62 * 4, 6 * 4 + 3, 13 * 4, 2, ButtonMode::tempo},
};

// grid is only ever true for a track editor, so grid buttons appear only there.
bool shownIn(const EditorButton& button, EditorKind kind, bool grid) {
    switch (button.mode) {
        case ButtonMode::all: return true;
        case ButtonMode::listModes: return !grid;
        case ButtonMode::track: return kind == EditorKind::track;
        case ButtonMode::trackList: return kind == EditorKind::track && !grid;
        case ButtonMode::tempo: return kind == EditorKind::tempo;
        case ButtonMode::grid: return grid;
    }
    return false;
}

// The caption of the Insert Other button: tempo and signature editors name what they insert, and a
// track editor keeps Insert Other.
const char* insertText(EditorKind kind) {
    switch (kind) {
        case EditorKind::tempo: return "Insert Tempo";
        case EditorKind::signature: return "Insert Sign";
        case EditorKind::track: break;
    }
    return "Insert Other";
}

// Fills editor.fields in order, so fields[0] is the outer frame that openEventList hangs under the
// upper frame; every other field is a child of the frame or of the list area.
void buildTree(EventListEditor& editor, const LayoutUnits& units) {
    const int H = units.H, V = units.V;
    int count = 0;
    auto add = [&](ScreenField* parent, int number, int l, int t, int r, int b, bool framed) -> ScreenField& {
        ScreenField& field = editor.fields[count++];
        initialiseField(field, number);
        if (framed) {
            field.framed = 1;
            field.background = kLightGreyBackground;
            // A framed field grows by one pixel on each side, so its frame lies outside the given
            // area.
            l -= 1, t -= 1, r += 1, b += 1;
        }
        setFieldRect(field, l, t, r, b);
        if (parent) appendField(parent->firstChild, field);
        return field;
    };
    ScreenField& frame = add(nullptr, kEditorFrame, 2 * H, 2 * V, 76 * H, 19 * V, true);
    ScreenField& up = add(&frame, kArrowUpField, 56 * H + H / 2, 12 * V, 60 * H + H / 2 + 1, 14 * V, false);
    up.kind = kButtonFrame;
    ScreenField& down = add(&frame, kArrowDownField, 56 * H + H / 2, 16 * V, 60 * H + H / 2 + 1, 18 * V, false);
    down.kind = kButtonFrame;
    ScreenField& position = add(&frame, kEditorPositionField, 62 * H, 3 * V, 75 * H, 4 * V, true);
    // The position field shows only for a track editor; the grid zoom and key width fields show
    // only in grid mode.
    position.hidden = editor.kind == EditorKind::track ? 0 : 1;
    ScreenField& zoom = add(&frame, kGridZoomField, 64 * H + 3 * H / 4, 10 * V, 67 * H + 3 * H / 4, 11 * V, true);
    ScreenField& keyWidth = add(&frame, kGridKeyWidthField, 68 * H + H / 2, 10 * V, 71 * H + H / 2, 11 * V, true);
    zoom.hidden = keyWidth.hidden = editor.grid ? 0 : 1;
    ScreenField& list = add(&frame, kListArea, 3 * H, 3 * V, 55 * H, 19 * V, false);
    list.kind = kNoFrame;
    // Each row holds a column's field number and its left and right edges; every column spans the
    // list area's height from 3V to 19V.
    const int columns[6][3] = {{kEventPositionColumn, 4 * H + 2, 18 * H + 4}, {kEventKindColumn, 19 * H - 1, 27 * H + 1},
                               {kEventChannelColumn, 27 * H, 30 * H + 2},     {kEventFirstDataColumn, 31 * H - 2, 35 * H + 2},
                               {kEventSecondDataColumn, 35 * H + 2, 39 * H + 2}, {kEventInfoColumn, 40 * H + 2, 54 * H + 2}};
    for (const auto& column : columns) add(&list, column[0], column[1], 3 * V, column[2], 19 * V, false).kind = kNoFrame;
}

void createButtons(Window* window, EventListEditor& editor) {
    const MainPanels& panels = homeView().panels;
    const int H = panels.units.H, V = panels.units.V;
    for (int i = 0; i < kEditorButtonCount; ++i) {
        const EditorButton& place = kButtons[i];
        if (!shownIn(place, editor.kind, editor.grid)) continue;
        // Example: with V of 16, a normal button is 21 pixels high and a 2V one is 33.
        const int height = place.heightV2 ? 2 * V + 1 : 5 * V / 4 + 1;
        const char* text = place.command == kInsertOtherButton ? insertText(editor.kind) : place.text;
        // Quarters are scaled by H and V: an x4 of 252 with H of 8 gives x 504, and a width4 of 44
        // gives 88 plus one pixel.
        editor.buttons[i] = createPushButton(window, place.command, text, place.x4 * H / 4, place.y4 * V / 4 + place.yPixels,
                                             place.width4 * H / 4 + 1, height);
        setButtonFont(editor.buttons[i], panels.fonts.font[kSmallFont]);
    }
}

void destroyButtons(EventListEditor& editor) {
    // Every slot is set to null afterwards, even when destroying failed, so the next opening
    // starts from empty slots.
    for (PushButton*& button : editor.buttons) {
        if (button && !destroyPushButton(button)) {
            messageBox(nullptr, "ERROR in DestroyEdit Child Windows!", kProgramTitle, kMbOk | kMbIconExclamation);
        }
        button = nullptr;
    }
}

// Greys an item and remembers that this opening did, so closing enables only those.
void greyItem(Window* window, EventListEditor& editor, int slot, int id) {
    // Records whether the item existed and was enabled. An item that was already greyed is left
    // alone and stays greyed after closing.
    editor.greyed[slot] = menuItemExists(window, id) && menuItemEnabled(window, id);
    if (editor.greyed[slot]) enableMenuItem(window, id, false);
}

template <typename Visit>
void forEachGreyable(EventListEditor& editor, bool mixerWasOpen, Visit visit) {
    int slot = 0;
    // The fixed items take the first slots, in list order.
    for (int id : kGreyedAlways) visit(slot++, id);
    const bool conductor = editor.kind != EditorKind::track;
    for (std::span<const FunctionItem> items : TrackFunctions::items) {
        for (const FunctionItem& item : items) {
            // The slot advances for every function item, visited or not, so each item keeps the
            // same slot at opening and closing.
            if (greyedInEditor(item.greying, conductor, mixerWasOpen)) visit(slot, item.id);
            ++slot;
        }
    }
}

uint32_t songModeOffset(const SequencerState& state, EditorKind kind) {
    // The offset is the current song entry's start less kBarOne, and only for a track editor in
    // song mode that is not editing in parallel; otherwise it is zero.
    if (!state.songMode || kind != EditorKind::track || state.editParallel) return 0;
    return entryStart(state, int(state.songEntry.load())) - kBarOne;
}

}  // namespace

bool eventListOpen() { return eventListEditor().open; }

bool openEventList(Window* window, EditorKind kind, bool grid) {
    SequencerState& state = *programValues().state;
    EventListEditor& editor = eventListEditor();
    // A second opening first closes the open editor, restoring its menu items, buttons and tree
    // before any check.
    if (editor.open) closeEventList(window);
    if (refusedWhileRecording(window, state)) return false;
    // A track with no data gets a message, and no editor opens.
    if (kind == EditorKind::track && !trackSlot(state, state.currentPattern, state.currentTrack).hasData) {
        messageBox(window, kNoDataOnTrackMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return false;
    }
    editor.kind = kind;
    // Grid mode exists only for track editors.
    editor.grid = grid && kind == EditorKind::track;
    editor.pattern = state.currentPattern;
    editor.track = state.currentTrack;
    if (!editedChain(state, editor)) return false;
    setScrollBarVisible(window, false);
    editor.songOffset = songModeOffset(state, kind);
    // Read before the view becomes the editor below, because the greying rules depend on whether
    // the mixer was showing.
    const bool mixerWasOpen = programValues().view == View::mixer;
    forEachGreyable(editor, mixerWasOpen, [&](int slot, int id) { greyItem(window, editor, slot, id); });
    programValues().edited = {true, kind != EditorKind::track, editor.pattern, editor.track};
    setCurrentEvent(state, editor, nullptr);
    editor.cursorRow = 0;
    editor.lastFound = nullptr;
    editor.follow = true;
    editor.transportRunning = engineRunning(state);
    // Punch is switched off while editing, and the cycle and punch display is updated.
    state.punchEnabled.store(0);
    showCycleAndPunch();
    programValues().view = View::editor;
    editor.open = true;
    buildTree(editor, homeView().panels.units);
    // The upper frame's children are saved and replaced by the editor's frame; closeEventList puts
    // them back.
    ScreenField& upper = findField(homeView().panels.tree.array(), kUpperFrame);
    editor.homeChildren = upper.firstChild;
    upper.firstChild = &editor.fields[0];
    createButtons(window, editor);
    setButtonHighlight(homeView().buttons[editor.grid ? kGridSlot : kEventSlot], true);
    // The note selection items are enabled only in grid mode.
    for (int id = kFirstSelectNotes; id <= kLastSelectNotes; ++id) enableMenuItem(window, id, editor.grid);
    for (int i = 0; i < kFilterCount; ++i) {
        // Filter buttons sit in editor.buttons at their command's offset from the first editor
        // button; a slot without a button is skipped.
        PushButton* filter = editor.buttons[kFirstFilterButton - kFirstEditorButton + i];
        if (filter) setButtonHighlight(filter, filterFlag(editor.filters, i));
    }
    // Step Input is lit when step input is already on.
    if (PushButton* step = editor.buttons[kStepInputButton - kFirstEditorButton]) setButtonHighlight(step, state.stepInput.load() != 0);
    invalidate(window);
    return true;
}

void closeEventList(Window* window) {
    SequencerState& state = *programValues().state;
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return;
    // mixerWasOpen is passed as true here. Only the slots recorded as greyed are enabled again,
    // and then cleared.
    forEachGreyable(editor, true, [&](int slot, int id) {
        if (editor.greyed[slot]) enableMenuItem(window, id, true);
        editor.greyed[slot] = false;
    });
    // Step input stops and its multiplier resets to 1 with the editor.
    state.stepInput.store(0);
    editor.stepMultiplier = 1;
    for (int id = kFirstSelectNotes; id <= kLastSelectNotes; ++id) enableMenuItem(window, id, false);
    // The grid clears the chain's note selection while kind, pattern and track still name the
    // edited chain.
    if (editor.grid) clearNoteSelection(state, editedChain(state, editor));
    editor.grid = false;
    setScrollBarVisible(window, true);
    destroyButtons(editor);
    setButtonHighlight(homeView().buttons[kEventSlot], false);
    setButtonHighlight(homeView().buttons[kGridSlot], false);
    // The upper frame gets back the children saved at opening.
    findField(homeView().panels.tree.array(), kUpperFrame).firstChild = editor.homeChildren;
    editor.homeChildren = nullptr;
    editor.open = false;
    programValues().edited = EditedTrack{};
    // kind goes back to track after everything that reads it here has run.
    editor.kind = EditorKind::track;
    programValues().view = View::home;
    invalidate(window);
}

bool closeEditorWithoutChain(Window* window) {
    const EventListEditor& editor = eventListEditor();
    // True only when an open editor finds its chain gone and closes; the callers then go no
    // further.
    if (!editor.open || editedChain(*programValues().state, editor)) return false;
    closeEventList(window);
    return true;
}

void reopenEventList(Window* window) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open || editor.kind != EditorKind::track) return;
    // Closes and reopens a track editor in the same mode, so it is rebuilt for the current pattern
    // and track with a fresh song offset.
    const bool grid = editor.grid;
    closeEventList(window);
    openEventList(window, EditorKind::track, grid);
}
