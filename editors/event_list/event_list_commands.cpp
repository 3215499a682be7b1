/*
 * Routes the event list window's input to the editor: button commands, up and down keys, single
 * and double clicks, and the timer. Clicks are resolved into a list row and column. A click on
 * another row moves the cursor there, a click on the cursor row steps the field under the pointer,
 * and a double click opens a value box over the column's drawn text and parses what is typed. All
 * state lives in eventListEditor() and the program's sequencer state. keepEditorPlace wraps
 * outside changes so the cursor returns to the same tick, and the timer refreshes the list while
 * it follows a running transport.
 */
#include "editors/event_list/event_list_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "state/engine_request.h"
#include "dialogs/sysex_entry.h"
#include "dialogs/value_box.h"
#include "dialogs/value_fields.h"
#include "dialogs/value_parsers.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_buttons.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/event_list/event_list_refresh.h"
#include "editors/event_list/event_list_window.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// The sub-field of a position or length under the pointer.
PositionPart partAt(int column, Point point) {
    Rect rect{};
    findFieldRect(&eventListEditor().fields[0], column, rect);
    // H is the horizontal layout unit that positionPartAt uses to split the text into bar, beat
    // and tick parts.
    const int H = homeView().panels.units.H;
    // The length's text ends three cells before the column's edge.
    const int right = column == kEventInfoColumn ? 52 * H : rect.right;
    return positionPartAt(point.x, right, H, programValues().timebase.simpleBarDisplay);
}

// The editor's own position (the step position): clicks move it within the song-mode entry.
void clickEditorPosition(Window* window, Point point, int buttonCode) {
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    Rect rect{};
    findFieldRect(&editor.fields[0], kEditorPositionField, rect);
    const PositionPart part = positionPartAt(point.x, rect.right, homeView().panels.units.H, programValues().timebase.simpleBarDisplay);
    // The clicked part is stepped by button and click state, bounded to songOffset through
    // songOffset + kLastEditorPosition. The field is then redrawn.
    state.stepPosition = uint32_t(stepPositionField(state, programValues().timebase, homeView().click, buttonCode, part,
                                                    int32_t(state.stepPosition), 0, int32_t(editor.songOffset),
                                                    int32_t(editor.songOffset + kLastEditorPosition)));
    Canvas* canvas = windowCanvas(window);
    drawEditorPosition(canvas, homeView().panels, editor);
    releaseCanvas(canvas);
}

struct ListHit {
    // 0 means the point is not on a list row.
    int column;  // 0: none
    int row;
};

// The characters of each column in a row's text, first and last (position to info).
constexpr int kColumnChars[6][2] = {{0, 12}, {14, 21}, {22, 24}, {26, 29}, {31, 33}, {35, 51}};

// The value box covers the column's characters as drawn: the row's text is right-aligned in the
// fixed font, whose characters need not line up with the column fields that take the clicks.
Rect columnTextRect(int column, int row) {
    const MainPanels& panels = homeView().panels;
    const Rect rect = eventRowRect(panels, row);
    const int width = fontMetrics(panels.fonts.font[kFixedFont]).averageCharWidth;
    const int* chars = kColumnChars[column - kEventPositionColumn];
    // The row's text ends at the row's right edge, so both bounds count back from there. If the
    // row text is L characters long, the position column spans right - L·w to right - (L - 13)·w,
    // which is 13 characters.
    return {rect.right - (kEventRowLength - chars[0]) * width, rect.top,
            rect.right - (kEventRowLength - chars[1] - 1) * width, rect.bottom};
}

ListHit listHit(Point point) {
    const int field = fieldAt(point);
    if (field < kEventPositionColumn || field > kEventInfoColumn) return {0, 0};
    const int V = homeView().panels.units.V;
    // Rows start three V units down, one V unit each. With V = 16 and y = 70, the row is (70 - 48)
    // / 16 = 1.
    const int row = (point.y - 3 * V) / V;
    if (row < 0 || row >= kEventRows) return {0, 0};
    return {field, row};
}

// A click on a row other than the cursor row moves the cursor there.
void clickRow(Window* window, int row) {
    EventListEditor& editor = eventListEditor();
    // Clicks on empty rows below the chain's end do nothing.
    if (!editor.rows[row]) return;
    const int oldRow = editor.cursorRow;
    setCurrentEvent(*programValues().state, editor, editor.rows[row]);
    editor.cursorRow = row;
    Canvas* canvas = windowCanvas(window);
    drawEventRow(canvas, homeView().panels, editor, oldRow);
    drawEventRow(canvas, homeView().panels, editor, row);
    releaseCanvas(canvas);
    // Moving onto a note on plays it.
    if (isNoteOn(editor.current)) previewEvent(*editor.current);
    // Waits for the button release, so the same press does not act again.
    waitForRelease();
}

// The text or system-exclusive box for the current event.
void editMultiRecordEvent(Window* window) {
    EventListEditor& editor = eventListEditor();
    EventRecord* event = editor.current;
    if (!event || (event->status() != kStatusSysex && event->status() != kStatusText)) return;
    // The click state is cleared before the modal box opens.
    homeView().click = ClickState{};
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    // The callbacks let the box count the blocks it adds or frees and redraw the list rows.
    const MultiRecordEditor hooks{window, programValues().zoomLevel,
                                  [](int blocks) { countEditedBlocks(*programValues().state, eventListEditor(), blocks); },
                                  [window] { redrawRows(window); }};
    const bool changed = event->status() == kStatusText ? editTextEvent(state, event, hooks) : editSysex(state, event, hooks);
    if (!changed) return;
    // After a change in the track editor, the engine is asked to release the edited track.
    if (editor.kind == EditorKind::track) requestTrackRelease(state, editor.pattern, editor.track);
    // The cached found event is dropped, because the records changed.
    editor.lastFound = nullptr;
    makeCurrentEvent(window, editor.current);
}

}  // namespace

bool moveEditorCursor(Window* window, int direction) {
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    // Any cursor move stops following the song.
    editor.follow = false;
    const int oldRow = editor.cursorRow;
    EventRecord* const oldTop = editor.rows[0];
    // The editor's state is untouched when the cursor cannot move, and the function returns false.
    if (!moveEventCursor(state, editor, direction)) return false;
    // If the top row changed, the list scrolled and every row is redrawn. Otherwise only the old
    // and new cursor rows are.
    if (editor.rows[0] != oldTop) {
        redrawRows(window);
    } else {
        Canvas* canvas = windowCanvas(window);
        drawEventRow(canvas, homeView().panels, editor, oldRow);
        drawEventRow(canvas, homeView().panels, editor, editor.cursorRow);
        releaseCanvas(canvas);
    }
    previewEvent(*editor.current);
    return true;
}

bool eventListCommand(Window* window, int id) {
    EventListEditor& editor = eventListEditor();
    // Ids outside the editor's button range, or a closed list, leave the command to other
    // handlers.
    if (!editor.open || id < kFirstEditorButton || id >= kFirstEditorButton + kEditorButtonCount) return false;
    SequencerState& state = *programValues().state;
    PushButton* button = editor.buttons[id - kFirstEditorButton];
    if (id == kOkButton) {
        closeEventList(window);
    } else if (id == kUnlockButton) {
        followSongPosition(window);
    } else if (id >= kFirstFilterButton && id <= kLastFilterButton) {
        bool& flag = filterFlag(editor.filters, id - kFirstFilterButton);
        flag = !flag;
        setButtonHighlight(button, flag);
        editor.lastFound = nullptr;
        // The cursor stays on its event while it is still listed.
        editor.keepCurrent = true;
        refreshEventList(window);
    } else if (id == kDeleteButton) {
        deleteCurrentEvent(window);
    } else if (id == kCueButton) {
        cueCurrentEvent();
    } else if (id == kQuantizeButton || id == kDequantizeButton) {
        quantizeCurrentNote(window, id == kQuantizeButton);
    } else if (id == kInsertNoteButton) {
        insertNote(window);
    } else if (id == kInsertOtherButton) {
        insertOther(window);
    } else if (id == kChangeEventButton) {
        changeCurrentEvent(window);
    } else if (id == kStepInputButton) {
        // Step input toggles. Either way, the collection is reset while the engine is halted by
        // the EngineHalt scope, and the multiplier returns to 1.
        const bool on = state.stepInput.load() == 0;
        {
            // A new collection: the engine's input parser fills these.
            EngineHalt halt(state);
            resetStepCollection(state);
        }
        state.stepInput.store(on ? 1 : 0);
        editor.stepMultiplier = 1;
        setButtonHighlight(button, on);
    }
    return true;
}

bool eventListKey(Window* window, int key) {
    if (!eventListEditor().open) return false;
    if (key == kKeyUp) moveEditorCursor(window, -1);
    else if (key == kKeyDown) moveEditorCursor(window, 1);
    else return false;
    return true;
}

bool eventListClick(Window* window, Point point, int buttonCode) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return false;
    const int field = fieldAt(point);
    if (field == kEditorPositionField) {
        clickEditorPosition(window, point, buttonCode);
        return true;
    }
    if (field == kArrowUpField || field == kArrowDownField) {
        if (buttonCode == kLeftButton) moveEditorCursor(window, field == kArrowUpField ? -1 : 1);
        return true;
    }
    const ListHit hit = listHit(point);
    // Outside the list rows, a click is consumed only between the editor's frame field and its
    // position field.
    if (hit.column == 0) return field >= kEditorFrame && field <= kEditorPositionField;
    // Any click on the list stops following.
    editor.follow = false;
    if (hit.row != editor.cursorRow) {
        clickRow(window, hit.row);
        return true;
    }
    // The kind column takes only right clicks, which open the text or sysex box. Left clicks there
    // are consumed.
    if (hit.column == kEventKindColumn) {
        if (buttonCode == kRightButton) editMultiRecordEvent(window);
        return true;
    }
    // A click on the cursor row steps the clicked column by the part of the position under the
    // pointer.
    stepCurrentEvent(window, hit.column, buttonCode, partAt(hit.column, point));
    return true;
}

bool eventListTypedEntry(Point point) {
    if (!eventListEditor().open) return false;
    if (fieldAt(point) == kEditorPositionField) return true;
    const ListHit hit = listHit(point);
    // Typed entry applies to the editor's position field and to columns of the cursor row only.
    return hit.column != 0 && hit.row == eventListEditor().cursorRow;
}

// The step position typed into the editor's position field.
void typeEditorPosition(Window* window) {
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    Rect rect{};
    findFieldRect(&editor.fields[0], kEditorPositionField, rect);
    const std::string typed = openValueBox(
        {window, rect, 14, "", homeView().panels.fonts.font[kNormalFont], positionTakes(programValues().timebase, false)});
    if (std::optional<int32_t> value = parsePosition(state, programValues().timebase, typed, 0, false)) {
        // Typed positions are clamped into the same range clicks use. Text that does not parse
        // leaves the position unchanged, but the field is still redrawn.
        state.stepPosition = uint32_t(std::clamp<int64_t>(*value, editor.songOffset, editor.songOffset + kLastEditorPosition));
    }
    Canvas* canvas = windowCanvas(window);
    drawEditorPosition(canvas, homeView().panels, editor);
    releaseCanvas(canvas);
}

bool eventListDoubleClick(Window* window, Point point) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return false;
    if (fieldAt(point) == kEditorPositionField) {
        typeEditorPosition(window);
        return true;
    }
    const ListHit hit = listHit(point);
    // Outside the list the double click belongs to the panel under it.
    if (hit.column == 0) return false;
    // Other rows and the end row consume the double click without opening a box.
    if (hit.row != editor.cursorRow || !editor.current || isChainEnd(editor.current)) return true;
    // The info column of a note on holds its length, which is typed like a position.
    const bool positionLike = hit.column == kEventPositionColumn || (hit.column == kEventInfoColumn && isNoteOn(editor.current));
    // Maximum characters per column, position through info. A 0 means the kind column takes no
    // typing.
    const int widths[] = {14, 0, 2, 4, 3, 14};
    int maxChars = widths[hit.column - kEventPositionColumn];
    if (hit.column == kEventFirstDataColumn && editor.current->status() == kStatusTempo) maxChars = 3;
    const bool signatureFirst = hit.column == kEventFirstDataColumn && editor.current->status() == kStatusSignature;
    // Five characters fit a signature typed as numerator/denominator.
    if (signatureFirst) maxChars = 5;
    if (hit.column == kEventInfoColumn && !positionLike) maxChars = 3;
    if (maxChars == 0) return true;
    // Statuses 0x80 to 0xAF take a note name in the first data column.
    const bool noteFirst = hit.column == kEventFirstDataColumn && editor.current->status() >= 0x80 && editor.current->status() < 0xB0;
    const char* takes = hit.column == kEventPositionColumn ? positionTakes(programValues().timebase, false)
                        : positionLike                     ? positionTakes(programValues().timebase, true)
                        : noteFirst                        ? kTakesNote
                        : signatureFirst                   ? kTakesSignature
                                                           : kTakesNumber;
    const std::string typed = openValueBox(
        {window, columnTextRect(hit.column, hit.row), maxChars, "", homeView().panels.fonts.font[kNormalFont], takes});
    SequencerState& state = *programValues().state;
    // "3/4" on a signature's numerator sets the whole signature.
    if (signatureFirst) {
        if (const std::optional<Signature> both = parseSignature(typed)) {
            typeCurrentEvent(window, kEventFirstDataColumn, both->numerator);
            typeCurrentEvent(window, kEventSecondDataColumn, both->denominator);
            return true;
        }
    }
    std::optional<int32_t> value;
    if (hit.column == kEventPositionColumn) {
        value = parsePosition(state, programValues().timebase, typed, 0, false);
        // The typed position is shown with the list's offset, which is subtracted to get the
        // event's tick.
        if (value) *value -= int32_t(shownOffset(editor));
    } else if (positionLike) {
        // A length is parsed as a position relative to the note, passing its tick less bar one as
        // the base.
        value = parsePosition(state, programValues().timebase, typed, int32_t(editor.current->tick()) - int32_t(kBarOne), true);
    } else if (noteFirst) {
        value = parseNoteName(typed);
    } else {
        value = parseInteger(typed);
    }
    if (value) typeCurrentEvent(window, hit.column, *value);
    else redrawRows(window);
    return true;
}

void keepEditorPlace(Window* window, const std::function<void()>& change) {
    EventListEditor& editor = eventListEditor();
    // With the list closed, the change runs with nothing to restore.
    if (!editor.open) return change();
    SequencerState& state = *programValues().state;
    // The cursor's tick is taken before the change; 0 is used when there is no current event.
    const uint32_t tick = editor.current ? editor.current->tick() : 0;
    change();
    EventRecord* first = editedChain(state, editor);
    // If the change removed the edited chain, the list is closed.
    if (!first) {
        closeEventList(window);
        return;
    }
    editor.lastFound = nullptr;
    // The cursor goes to the first listed event at or after the old tick.
    makeCurrentEvent(window, firstListed(state, editor, findFirstAtOrAfter(state, first, tick)));
}

void followSongPosition(Window* window) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return;
    editor.follow = true;
    // Following drops the kept cursor and the cached found event, so the refresh places the cursor
    // by song position.
    editor.keepCurrent = false;
    editor.lastFound = nullptr;
    refreshEventList(window);
}

void eventListTimerTick(Window* window) {
    // When the edited chain no longer exists, the editor closes and the tick ends.
    if (closeEditorWithoutChain(window)) return;
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return;
    SequencerState& state = *programValues().state;
    const bool running = engineRunning(state);
    // Starting the transport follows the song position; stopping ends it.
    if (running != editor.transportRunning) {
        editor.transportRunning = running;
        editor.follow = running;
    }
    const uint32_t position = state.position.load();
    // A cycle wrap or a locate takes the song back: the list goes back with it.
    const bool wentBack = position < editor.seenPosition;
    editor.seenPosition = position;
    // Nothing more happens while the transport is stopped, the list is not following, there is no
    // current event, or grid is set.
    if (!running || !editor.follow || !editor.current || editor.grid) return;
    if (wentBack) return refreshEventList(window);
    EventRecord* next = nextListed(state, editor, editor.current);
    // The list refreshes once the song passes the next listed event. With offset 1000, a next
    // event at tick 200 and position 1250, 1200 < 1250 triggers a refresh.
    if (next && !isChainEnd(next) && next->tick() + editor.songOffset < position) refreshEventList(window);
}

void paintOpenEventList(Canvas* canvas) {
    EventListEditor& editor = eventListEditor();
    if (!editor.open) return;
    // Nothing is painted while the list is closed.
    paintEventList(canvas, homeView().panels, editor);
}
