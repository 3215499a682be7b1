/*
 * Routes the main window's commands, keys, clicks, double clicks and pointer moves to the grid
 * mode of the event list editor; each handler returns false when the grid is closed or the input
 * is not its own. All handlers share the one GridState and measure a fresh GridGeometry from the
 * home view's units at each use. Cursor moves and deletions set keepCurrent before invalidating,
 * so the repaint keeps the cursor where it is. Setting changes repaint through redrawGrid or
 * refreshEventList instead.
 */
#include "editors/grid/grid_editor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "dialogs/click_rule.h"
#include "dialogs/value_box.h"
#include "dialogs/value_parsers.h"
#include "drawing/drawing_helpers.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_window.h"
#include "editors/grid/grid_clicks.h"
#include "editors/grid/grid_drawing.h"
#include "editors/grid/grid_lane.h"
#include "editors/grid/grid_notes.h"
#include "editors/grid/grid_screen.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "transport/engine_control.h"

namespace {

// Where a left press drags the border between the note area and the lane.
bool nearBorder(const GridGeometry& g, Point at) {
    // The zone starts at laneLeft, one pixel right of the last note-area column, and runs
    // kBorderZone pixels into the lane: laneLeft 400 gives x 400..403. It reaches 2V above the
    // first note row.
    const int border = g.laneLeft - 1;
    return at.x > border && at.x <= border + kBorderZone && at.y >= g.noteTop - 2 * g.V && at.y < g.noteBottom;
}

// Editor buttons are stored from kFirstEditorButton on, so a command id becomes an index by that
// offset.
PushButton* editorButton(int command) { return eventListEditor().buttons[command - kFirstEditorButton]; }

// The increasing button one step up, the other down, both together no step.
int stepped(int value, int buttonCode) {
    return stepGridValue(value, buttonDirection(buttonCode));
}

// Dragging the border between the note area and the lane, kept between half and all of the grid.
bool borderDrag(Window* window, Point point, int buttonCode) {
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    // Only a left press in the zone starts a drag; anything else falls through to the lane and
    // note handlers.
    if (!nearBorder(g, point) || buttonCode != kLeftButton) return false;
    setCursor(CursorKind::Move);
    const int from = point.x;
    const int width = grid.noteAreaWidth;
    // The button state is polled with short pauses rather than read from messages, and the border
    // follows the pointer's distance from the press; gridWidth 416 allows 208..416.
    while (mouseButtonsDown() & kLeftButton) {
        pauseServingMessages(5);
        grid.noteAreaWidth = std::clamp(width + cursorPosition(window).x - from, g.gridWidth / 2, g.gridWidth);
    }
    setCursor(CursorKind::Arrow);
    // The drag used up the press, so the click state is emptied before the repaint.
    homeView().click = ClickState{};
    invalidate(window);
    return true;
}

// A one-row move: the new current event's note is selected, alone unless Shift adds it, the
// pitch range moves by octaves until a note there is in sight, and the window in time follows.
void stepCursor(Window* window, int direction, bool addToSelection) {
    EventListEditor& editor = eventListEditor();
    // When the cursor cannot move, selection and window stay as they were.
    if (!moveEditorCursor(window, direction)) return;
    SequencerState& state = *programValues().state;
    if (!addToSelection) clearNoteSelection(state, editedChain(state, editor));
    selectNoteOf(state, editor.current);
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    if (isNoteOn(editor.current)) grid.lowestPitch = octavesToShow(g, grid.lowestPitch, editor.current->data1());
    // The window goes along when the cursor walks out of it, or the current note is not seen.
    const uint32_t t = editor.current->tick();
    // Reaching the chain end never moves the window; any other tick before windowStart or at or
    // after windowEnd re-anchors it, on a beat at coarse zooms.
    if (!isChainEnd(editor.current) && (t < grid.windowStart || t >= windowEnd(g, grid))) {
        grid.windowStart = gridWindowStart(state, t, grid.zoom);
    }
    // The repaint shows the grid around the moved cursor instead of placing it afresh.
    editor.keepCurrent = true;
    invalidate(window);
}

}  // namespace

bool openGridEditor(Window* window) {
    SequencerState& state = *programValues().state;
    if (!openEventList(window, EditorKind::track, true)) return false;
    GridState& grid = gridState();
    // The song position becomes a track tick by subtracting songOffset; the min holds the result
    // at 0 instead of wrapping the unsigned value.
    grid.windowStart = gridWindowStart(state, state.position.load() - std::min(state.position.load(), eventListEditor().songOffset),
                                       grid.zoom);
    // The settings outlive the editor, so a reopened grid shows the earlier button states.
    setButtonHighlight(editorButton(kSnapButton), grid.snap);
    setButtonHighlight(editorButton(kHideGrooveButton), grid.hideGroove);
    return true;
}

bool gridCommand(Window* window, int id) {
    if (!gridOpen()) return false;
    GridState& grid = gridState();
    if (id == kSnapButton || id == kHideGrooveButton) {
        bool& flag = id == kSnapButton ? grid.snap : grid.hideGroove;
        flag = !flag;
        setButtonHighlight(editorButton(id), flag);
        redrawGrid(window);
        return true;
    }
    if (id >= kFirstSelectNotes && id <= kLastSelectNotes) {
        selectNotesCommand(window, id);
        return true;
    }
    // Editing buttons are inert while the editor follows the song.
    if ((id == kQuantizeButton || id == kDequantizeButton || id == kDeleteButton) && eventListEditor().follow) return true;
    if (id == kQuantizeButton || id == kDequantizeButton) {
        quantizeSelectedNotes(window, id == kQuantizeButton);
        return true;
    }
    if (id == kDeleteButton) {
        deleteSelectedNotes(window);
        EventListEditor& editor = eventListEditor();
        selectNoteOf(*programValues().state, editor.current);
        // The repaint keeps the cursor where the deletion left it.
        editor.keepCurrent = true;
        invalidate(window);
        return true;
    }
    return false;
}

bool gridKey(Window* window, int key, int modifiers) {
    if (!gridOpen()) return false;
    // Up and Down accept only Shift, which adds to the selection; Left and Right below accept no
    // modifier and shift the pitch range by octaves.
    if ((key == kKeyUp || key == kKeyDown) && (modifiers & ~kModShift) == 0) {
        stepCursor(window, key == kKeyUp ? -1 : 1, modifiers & kModShift);
        return true;
    }
    if (modifiers != 0 || (key != kKeyLeft && key != kKeyRight)) return false;
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    grid.lowestPitch = octaveStep(g, grid.lowestPitch, key == kKeyLeft ? -1 : 1);
    redrawGrid(window);
    return true;
}

bool gridTypedEntry(Point point) {
    const int field = fieldAt(point);
    return gridOpen() && (field == kGridZoomField || field == kGridKeyWidthField);
}

bool gridDoubleClick(Window* window, Point point) {
    if (!gridTypedEntry(point)) return false;
    const int field = fieldAt(point);
    Rect rect{};
    findFieldRect(&eventListEditor().fields[0], field, rect);
    const std::string typed = openValueBox({window, rect, 2, "", homeView().panels.fonts.font[kNormalFont], kTakesNumber});
    if (const std::optional<int32_t> value = parseInteger(typed)) {
        GridState& grid = gridState();
        // Zoom takes 1..32 and key width 4..32, then both snap down to the sequence: typed 20
        // gives 16, 100 gives 32.
        const int lowest = field == kGridZoomField ? kGridSteps[0] : kLowestKeyWidthSetting;
        int& setting = field == kGridZoomField ? grid.zoom : grid.keyWidthSetting;
        setting = snapGridValue(std::clamp(*value, lowest, kGridSteps[kGridStepCount - 1]));
        refreshEventList(window);
    }
    // A value that does not parse changes nothing, but the window is repainted either way.
    invalidate(window);
    return true;
}

bool gridClick(Window* window, Point point, int buttonCode) {
    if (!gridOpen()) return false;
    GridState& grid = gridState();
    const int field = fieldAt(point);
    if (field == kArrowUpField || field == kArrowDownField) {
        // The arrow fields are claimed for any button, but only the left one moves the cursor.
        if (buttonCode == kLeftButton) stepCursor(window, field == kArrowUpField ? -1 : 1, keyModifiers() & kModShift);
        return true;
    }
    if (field == kGridZoomField || field == kGridKeyWidthField) {
        int& value = field == kGridZoomField ? grid.zoom : grid.keyWidthSetting;
        value = stepped(value, buttonCode);
        // Stepping down from 4 would give 3, so the key width is held at kLowestKeyWidthSetting.
        if (field == kGridKeyWidthField) value = std::max(value, kLowestKeyWidthSetting);
        redrawGrid(window);
        return true;
    }
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    // The keyboard strip is the band from one V under the top line to the first note row, across
    // the note area.
    const bool inStrip = point.y >= g.top + g.V && point.y < g.noteTop && point.x >= g.left && point.x < g.laneLeft;
    if (inStrip) {
        const int pitch = pitchAtX(g, grid, point.x);
        if (pitch >= 0 && pitch < 128) {
            const NoteTemplate& note = eventListEditor().noteTemplate;
            // A template velocity of 0 is replaced by kPreviewVelocity.
            EventRecord preview{{uint8_t(pitch), note.velocity ? note.velocity : kPreviewVelocity, 0, 0, 0, note.status}};
            previewEvent(preview);
        }
        waitForRelease();
        return true;
    }
    // The border zone lies in the lane's first pixels, so it is tested before the lane handler.
    if (borderDrag(window, point, buttonCode)) return true;
    if (laneClick(window, point, buttonCode, keyModifiers())) return true;
    return noteAreaClick(window, point, buttonCode, keyModifiers());
}

void gridMouseMove(Window* window, Point point) {
    // While the left button is down a drag owns the cursor.
    if (mouseButtonsDown() & kLeftButton) return;
    bool moves = false;
    if (gridOpen()) {
        const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
        moves = overNoteArea(g, point) || nearBorder(g, point);
    }
    // Outside the grid, and once it is closed, the arrow comes back.
    setWindowCursor(window, moves ? CursorKind::Move : CursorKind::Arrow);
}
