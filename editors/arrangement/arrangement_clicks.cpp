/*
 * Turns clicks and double clicks on the home view's arrangement panel into arrangement changes
 * made through the program transport. arrangementClick finds the field under the point and
 * dispatches on it. Buttons act once, redraw and wait for the left button to come up. The row
 * columns, length, upbeat and transpose step their value by the click, and the shared tail then
 * invalidates the window. Double clicks open a name box for a row's name, or a value box whose
 * text is parsed and applied for the typed fields. The pattern and bar columns address the entry
 * listed in the row under the point; the length, upbeat and transpose fields address the current
 * song entry.
 */
#include "editors/arrangement/arrangement_clicks.h"

#include <cstdlib>
#include <string>

#include "dialogs/name_box.h"
#include "dialogs/value_box.h"
#include "dialogs/value_fields.h"
#include "dialogs/value_parsers.h"
#include "editors/arrangement/arrangement_list.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/track_list/track_list_columns.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "transport/song_mode.h"
#include "transport/transport_control.h"

namespace {

// Character widths of the value box for a typed pattern number and a typed transpose. Position
// fields use kPositionTextLength instead.
constexpr int kPatternDigits = 2;
constexpr int kTransposeDigits = 3;

SequencerState& song() { return *programValues().state; }

int currentEntry() { return song().songEntry.load(); }

// The entry in the list row under the point, kNoEntry when the row shows none.
int entryAt(Point point) {
    const int row = arrangementRowAt(homeView().panels, point.y);
    // arrangementRowAt gives -1 outside the columns. arrangementRowEntry also gives kNoEntry for
    // rows past the list and for entries past either end of the table.
    return row < 0 ? kNoEntry : arrangementRowEntry(song(), row);
}

// The column's field rectangle, moved down by the row index times the row height and cut to one
// row. For example, row 3 with V = 16 starts 48 below the column's top. Callers use it only after
// entryAt found an entry, so the row lies inside the list.
Rect rowRectOf(int column, Point point) {
    const int V = homeView().panels.units.V;
    Rect rect = fieldRect(column);
    rect.top += arrangementRowAt(homeView().panels, point.y) * V;
    rect.bottom = rect.top + V;
    return rect;
}

// The fields that take a typed value on a double click. The pattern and bar columns count here
// whatever their row shows; isArrangementTypedEntry adds the row check.
bool isValueField(int number) {
    return number == kEntryPatternColumn || number == kEntryBarColumn || number == kPositionLengthField ||
           number == kPreStartField || number == kEntryTransposeField;
}

// Actions that act once: done, redrawn, and the left button must come up first.
void actedOnce(Window* window) {
    invalidate(window);
    waitForRelease();
}

// Only the left button toggles. The mode button's field value is then copied from the song's mode
// so that the button shows the state just set.
void clickModeButton(Window* window, int buttonCode) {
    if (buttonCode != kLeftButton) return;
    toggleSongMode(programTransport());
    findField(homeView().panels.tree.array(), kModeButton).value = song().songMode;
    actedOnce(window);
}

// A bar at a time, so that a ten-bar step that would pass a neighbour keeps the last bar
// that fits.
void moveEntryStart(int entry, int steps) {
    SequencerState& state = song();
    for (int i = 0; i < std::abs(steps); ++i) {
        const uint32_t start = entryStart(state, entry);
        const uint32_t moved = stepPosition(state, programValues().timebase, start, PositionPart::bar, steps > 0 ? 1 : -1, kLastLocator);
        // Stops early when a step no longer moves the start (a limit was reached) or when
        // setEntryStart refuses the new start. The entry therefore keeps the last bar that fit.
        // For example, steps = -3 makes three single-bar steps back unless one of them stops.
        if (moved == start || !setEntryStart(programTransport(), entry, moved)) return;
    }
}

// The pattern column steps the pattern number as shown; the bar column moves the entry's start.
void clickRow(int number, Point point, int buttonCode) {
    const int entry = entryAt(point);
    if (entry == kNoEntry) return;
    if (number == kEntryPatternColumn) {
        // Shown 1-based: a stored patternNumber of 4 shows as 5. The stepped result, limited to 1
        // to kUserPatterns, goes to setEntryPattern only when it differs.
        const int shown = arrangementEntry(song(), entry).patternNumber % kUserPatterns + 1;
        const int stepped = stepNumber(homeView().click, buttonCode, shown, 1, kUserPatterns);
        if (stepped != shown) setEntryPattern(programTransport(), entry, stepped);
    } else if (entry > 0) {
        // Entry 0's start is never moved by a click; only later entries move.
        moveEntryStart(entry, clickSteps(homeView().click, buttonCode));
    }
}

void clickLength(Point point, int buttonCode) {
    SequencerState& state = song();
    const int entry = currentEntry();
    const uint32_t start = entryStart(state, entry);
    // The current entry's length in ticks, end minus start.
    const int32_t length = int32_t(arrangementEntry(state, entry).end - start);
    // positionPartAt picks the part of the shown position (bar, beat or tick) from how far x lies
    // left of the field's right edge, in character widths H. The step then applies to that part.
    const PositionPart part = positionPartAt(point.x, fieldRect(kPositionLengthField).right, homeView().panels.units.H,
                                             programValues().timebase.simpleBarDisplay);
    const int32_t stepped = stepLengthField(state, programValues().timebase, homeView().click, buttonCode, part, length, start);
    if (stepped != length) setEntryLength(programTransport(), uint32_t(stepped));
}

// Steps the current entry's upbeat like the length, measured from upbeatReference rather than the
// entry's start.
void clickUpbeat(Point point, int buttonCode) {
    SequencerState& state = song();
    // A Control-click clears the upbeat to zero whatever button was used.
    if (keyModifiers() & kModControl) {
        setEntryUpbeat(programTransport(), 0);
        return;
    }
    const int upbeat = arrangementEntry(state, currentEntry()).upbeat;
    const PositionPart part = positionPartAt(point.x, fieldRect(kPreStartField).right, homeView().panels.units.H,
                                             programValues().timebase.simpleBarDisplay);
    const int32_t stepped = stepLengthField(state, programValues().timebase, homeView().click, buttonCode, part, upbeat, upbeatReference(state));
    if (stepped != upbeat) setEntryUpbeat(programTransport(), stepped);
}

void clickTranspose(int buttonCode) {
    const int transpose = arrangementEntry(song(), currentEntry()).transpose;
    // The click's step count is added to the current transpose with no limit applied here, and the
    // sum is passed on as the new value.
    setEntryTranspose(programTransport(), transpose + clickSteps(homeView().click, buttonCode));
}

void clickMuteStrip(Point point) {
    // The row comes from the y offset in the strip divided by the row height. For example, 40
    // below the top with V = 16 gives row 2, which is the track firstVisibleTrack + 2. Rows past
    // the visible track rows are ignored.
    const int row = (point.y - fieldRect(kSongMuteStrip).top) / homeView().panels.units.V;
    if (row < 0 || row >= kVisibleTrackRows) return;
    toggleEntryTrackMute(programTransport(), homeView().firstVisibleTrack + row);
}

void renameEntry(Window* window, Point point) {
    const int entry = entryAt(point);
    if (entry == kNoEntry) return;
    // The name box sits over the row's name cell and starts with the entry's current name. When it
    // returns no value, the name is left unchanged.
    auto typed = openNameBox({window, rowRectOf(kEntryNameColumn, point), arrangementEntry(song(), entry).name,
                              programValues().zoomLevel});
    if (typed) setEntryName(programTransport(), entry, typed->data());
}

int typedDigits(int number) {
    switch (number) {
        case kEntryPatternColumn: return kPatternDigits;
        case kEntryTransposeField: return kTransposeDigits;
        default: return kPositionTextLength;
    }
}

const char* typedTakes(int number) {
    switch (number) {
        case kEntryPatternColumn:
        case kEntryTransposeField: return kTakesNumber;
        // The bar column takes a position with positionTakes' flag false, while length and upbeat
        // take it with true, matching the flags parsePosition gets in typeValue.
        case kEntryBarColumn: return positionTakes(programValues().timebase, false);
        default: return positionTakes(programValues().timebase, true);
    }
}

void typeValue(Window* window, int number, Point point) {
    SequencerState& state = song();
    const bool inRow = number == kEntryPatternColumn || number == kEntryBarColumn;
    // The pattern and bar columns edit the entry shown in the clicked row; the length, upbeat and
    // transpose fields edit the current entry.
    const int entry = inRow ? entryAt(point) : currentEntry();
    if (entry == kNoEntry) return;
    const Rect rect = inRow ? rowRectOf(number, point) : fieldRect(number);
    const std::string typed = openValueBox(
        {window, rect, typedDigits(number), "", homeView().panels.fonts.font[kNormalFont], typedTakes(number)});
    // An empty string leaves every value as it was.
    if (typed.empty()) return;
    Transport& transport = programTransport();
    // The base for a typed length is the entry's start less one bar, so the length is read
    // relative to where the entry begins.
    const int32_t songBase = int32_t(entryStart(state, entry)) - int32_t(kBarOne);
    switch (number) {
        case kEntryPatternColumn:
            if (auto value = parseInteger(typed)) setEntryPattern(transport, entry, *value);
            break;
        case kEntryBarColumn:
            // A typed bar must parse to a positive position before the start is moved.
            if (auto value = parsePosition(state, programValues().timebase, typed, 0, false); value && *value > 0)
                setEntryStart(transport, entry, uint32_t(*value));
            break;
        case kPositionLengthField:
            if (auto value = parsePosition(state, programValues().timebase, typed, songBase, true); value && *value > 0)
                setEntryLength(transport, uint32_t(*value));
            break;
        case kPreStartField:
            // The upbeat is parsed relative to upbeatReference less one bar. Unlike the length, it
            // needs no positive check, so zero is accepted.
            if (auto value = parsePosition(state, programValues().timebase, typed, int32_t(upbeatReference(state)) - int32_t(kBarOne), true))
                setEntryUpbeat(transport, *value);
            break;
        case kEntryTransposeField:
            if (auto value = parseInteger(typed)) setEntryTranspose(transport, *value);
            break;
        default: break;
    }
}

}  // namespace

// The pattern and bar columns count only on a row that shows an entry; the other value fields
// always count.
bool isArrangementTypedEntry(Point point) {
    const int number = fieldAt(point);
    if (number == kEntryPatternColumn || number == kEntryBarColumn) return entryAt(point) != kNoEntry;
    return isValueField(number);
}

// Buttons return true right after acting once. The stepping fields break to the shared invalidate.
// The name column, the list and the panel background take the click without change, and any other
// field returns false so that another panel can take it.
bool arrangementClick(Window* window, Point point, int buttonCode) {
    const int number = fieldAt(point);
    switch (number) {
        case kModeButton: clickModeButton(window, buttonCode); return true;
        case kNextEntryButton:
        case kPreviousEntryButton:
            // Whether the right-button bit is set in the code goes to stepEntry as its third
            // argument.
            stepEntry(programTransport(), number == kNextEntryButton ? 1 : -1, (buttonCode & kRightButton) != 0);
            actedOnce(window);
            return true;
        case kInsertEntryButton:
            insertEntry(programTransport());
            actedOnce(window);
            return true;
        case kDeleteEntryButton:
            deleteEntry(programTransport());
            actedOnce(window);
            return true;
        case kSongMuteStrip:
            clickMuteStrip(point);
            actedOnce(window);
            return true;
        case kParallelMuteButton:
            toggleParallelMute(programTransport());
            actedOnce(window);
            return true;
        case kEntryPatternColumn:
        case kEntryBarColumn: clickRow(number, point, buttonCode); break;
        case kPositionLengthField: clickLength(point, buttonCode); break;
        case kPreStartField: clickUpbeat(point, buttonCode); break;
        case kEntryTransposeField: clickTranspose(buttonCode); break;
        case kEntryNameColumn:
        case kArrangementList:
        case kArrangementPanel: return true;
        default: return false;
    }
    invalidate(window);
    return true;
}

// Only in the home view. A name is renamed whatever the preferences say. A value field with double
// clicks not allowed still returns true, so the double click is taken without effect.
bool arrangementDoubleClick(Window* window, Point point) {
    if (programValues().view != View::home) return false;
    const int number = fieldAt(point);
    if (number == kEntryNameColumn) {
        renameEntry(window, point);
    } else if (isValueField(number)) {
        if (!programValues().preferences.allowDoubleClicks) return true;
        typeValue(window, number, point);
    } else {
        return false;
    }
    invalidate(window);
    return true;
}
