/*
 * Handles mouse and typed input on the track list: stepping and typing the pattern number, value
 * clicks, mute, the quantize pop-up, renaming, and dragging a row to copy, move, swap or delete a
 * track. Value changes go through storeColumnValue, which stores via storeTrackValue, refreshes
 * MIDI thru for the current track, releases the track's notes and resynchronises where timing
 * changed, then redraws the one cell. Changes to a track's events run inside an EngineHalt scope
 * and resynchronise after it ends. Selecting and scrolling keep the current track among the
 * visible rows and re-apply thru and solo. The quantize pop-up is loaded and destroyed by its own
 * calls, and the row that opened it is kept for chooseQuantize.
 */
#include "editors/track_list/track_list_clicks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "dialogs/name_box.h"
#include "dialogs/value_box.h"
#include "dialogs/value_parsers.h"
#include "state/engine_lock.h"
#include "editors/home/home_view.h"
#include "editors/track_list/track_list.h"
#include "editors/track_list/track_list_changes.h"
#include "functions/track_copy/track_copy.h"
#include "platform/ui/canvas.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/arrangement.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"
#include "transport/quantize.h"

namespace {

// Pattern numbers are clamped up to the parallel pattern.
constexpr int kLastPattern = kParallelPattern;

SequencerState& song() { return *programValues().state; }

PopupMenu* quantizePopup = nullptr;
int quantizeMenuTrack = 0;  // the track whose row opened the quantize pop-up

void redrawCell(Window* window, int column, int track) {
    Canvas* canvas = windowCanvas(window);
    drawTrackCell(canvas, homeView().panels, homeView().firstVisibleTrack, column, track);
    releaseCanvas(canvas);
}

void redrawWholeList(Window* window) {
    // -1 makes the next paint redraw the whole list.
    trackListView().shownPattern = -1;
    invalidate(window);
}

// Wraps the shared check and, when it refuses, waits before returning.
bool refusedWhileRecording(Window* window, unsigned icon) {
    if (!refusedWhileRecording(window, song(), icon)) return false;
    waitForRelease();
    return true;
}

// Solo plays only the current track; without it every track plays.
void applySolo(SequencerState& state) {
    const bool solo = homeView().soloOn;
    // Notes are released before the other tracks are disabled, so none is left sounding.
    if (solo) releaseAllNotes(state);
    for (int player = 0; player < 2; ++player) {
        for (int track = 0; track < kTracksPerPattern; ++track) state.trackEnabled[player][track] = solo ? 0 : 1;
    }
    // In the parallel pattern the current track is enabled for player 1, otherwise for player 0.
    if (solo) state.trackEnabled[state.editParallel ? 1 : 0][state.currentTrack] = 1;
}

void showPattern(Window* window, int pattern) {
    SequencerState& state = song();
    // Clamped, so a typed pattern 0 (index -1) shows the first pattern.
    state.currentPattern = int16_t(std::clamp(pattern, 0, kLastPattern));
    // The parallel pattern is edited as such only in song mode.
    state.editParallel = int16_t(state.songMode && state.currentPattern == kParallelPattern);
    // Thru is released before the new track's settings are copied, so notes under the old settings
    // end.
    releaseThru(state);
    copyTrackToThru(state);
    redrawWholeList(window);
}

void storeColumnValue(Window* window, int column, int track, int value) {
    SequencerState& state = song();
    const int pattern = state.currentPattern;
    storeTrackValue(state, pattern, track, column, value, loopDenominator(state));
    // Thru follows only the current track.
    if (track == state.currentTrack) {
        if (isThruColumn(column)) releaseThru(state);
        copyTrackToThru(state);
    }
    // Delay and loop change where notes fall in time, so the engine is resynchronised.
    if (isThruColumn(column) || column == kDelayColumn || column == kLoopColumn) {
        requestTrackRelease(state, pattern, track);
    }
    if (column == kDelayColumn || column == kLoopColumn) resynchronise(state);
    redrawCell(window, column, track);
}

void clickValueColumn(Window* window, int column, int track, int buttonCode) {
    SequencerState& state = song();
    // A click that gives no steps changes nothing.
    const int steps = clickSteps(homeView().click, buttonCode);
    if (steps == 0) return;
    const int modifiers = keyModifiers();
    const int denominator = loopDenominator(state);
    const int value = columnValue(trackSlot(state, state.currentPattern, track), column, denominator);
    // Shift and Ctrl are passed to clickedColumnValue.
    const int changed = clickedColumnValue(column, value, steps, modifiers & kModShift, modifiers & kModControl, denominator);
    storeColumnValue(window, column, track, changed);
}

void toggleMute(Window* window, int track) {
    SequencerState& state = song();
    TrackSlot& slot = trackSlot(state, state.currentPattern, track);
    // Notes are released only when a track is muted, not when it is unmuted.
    if (!slot.mute) requestTrackRelease(state, state.currentPattern, track);
    slot.mute = slot.mute ? 0 : 1;
    redrawCell(window, kMuteColumn, track);
    waitForRelease();
}

void openQuantizeMenu(Window* window, int row, int track) {
    quantizeMenuTrack = track;
    Rect cell = trackCellRect(homeView().panels.units, kQuantizeColumn, row);
    // Without a loaded menu nothing opens, but the click state is still reset and the cell
    // redrawn.
    if (quantizePopup) trackPopupMenu(quantizePopup, window, cell.left, cell.top);
    homeView().click = ClickState{};
    redrawCell(window, kQuantizeColumn, track);
}

bool leftHeld() { return mouseButtonsDown() & kLeftButton; }

// Inverts four one-pixel edges; the sides leave out the top and bottom pixels so no corner is
// inverted twice, and a second call erases the outline.
void invertOutline(Window* window, const Rect& rect) {
    Canvas* canvas = windowCanvas(window);
    invertRect(canvas, {rect.left, rect.top, rect.right, rect.top + 1});
    invertRect(canvas, {rect.left, rect.bottom - 1, rect.right, rect.bottom});
    invertRect(canvas, {rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1});
    invertRect(canvas, {rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1});
    releaseCanvas(canvas);
}

void deleteTrack(Window* window, int track) {
    SequencerState& state = song();
    // An empty track is left alone, before the recording check can show a message.
    if (!trackSlot(state, state.currentPattern, track).hasData) return;
    if (refusedWhileRecording(window, kMbIconExclamation)) return;
    {
        // The halt ends with this scope, before the resynchronisation.
        EngineHalt halt(state);
        clearTrack(state, state.currentPattern, track);
    }
    resynchronise(state);
}

void swapTracks(int source, int target) {
    SequencerState& state = song();
    // Notes are released before the two tracks trade places.
    releaseAllNotes(state);
    {
        EngineHalt halt(state);
        std::swap(trackSlot(state, state.currentPattern, source), trackSlot(state, state.currentPattern, target));
        noteChainChange(state);
    }
    resynchronise(state);
}

// Copies the whole source track onto the target; onto a track with data, after "Merge
// tracks?", the two are merged with their channels and play-time parameters written into
// the events, and the source is left empty.
void copyTrack(Window* window, int source, int target) {
    SequencerState& state = song();
    const int pattern = state.currentPattern;
    const TrackSlot& from = trackSlot(state, pattern, source);
    const TrackSlot& to = trackSlot(state, pattern, target);
    if (!from.hasData) return;
    if (to.hasData) {
        // A merge needs more than target + 2 × source + 5 blocks: a 10-block target and 20-block
        // source need more than 55 free.
        if (uint32_t(to.blockCount) + 2u * from.blockCount + 5u >= state.freeBlocks) {
            messageBox(window, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconError);
            return;
        }
        if (messageBox(window, kMergeTracksQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    } else if (state.freeBlocks < uint32_t(from.blockCount) + 2u) {
        messageBox(window, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconError);
        return;
    }
    const bool copied = to.hasData ? mergeTracks(state, {pattern, source}, {pattern, target}, true)
                                   : copyWholeTrack(state, {pattern, source}, {pattern, target});
    if (!copied) messageBox(window, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconError);
}

void dropTrack(Window* window, int source, int target, int modifiers) {
    SequencerState& state = song();
    if (refusedWhileRecording(window, kMbIconExclamation)) return;
    if (modifiers & kModShift) {
        swapTracks(source, target);
    } else {
        // Read before the copy, since a merge leaves the source empty.
        const bool sourceHadData = trackSlot(state, state.currentPattern, source).hasData;
        copyTrack(window, source, target);
        // Ctrl also clears the source, giving a move.
        if ((modifiers & kModControl) && sourceHadData) {
            EngineHalt halt(state);
            clearTrack(state, state.currentPattern, source);
        }
        resynchronise(state);
    }
    // The target becomes current even when the copy was refused.
    state.currentTrack = int16_t(target);
}

// A press on a name selects the track; held on, the row is dragged to another row (copy,
// Ctrl: move, Shift: swap) or out of the list to the left (delete).
void pressName(Window* window, int track) {
    selectTrack(window, track);
    // Released within 50 ms and then 250 ms, a press only selects; held past both, the drag
    // starts.
    pauseServingMessages(50);
    if (!leftHeld()) return;
    pauseServingMessages(250);
    if (!leftHeld()) return;
    const int V = homeView().panels.units.V;
    Rect list{};
    findFieldRect(homeView().panels.tree.root(), kTrackList, list);
    setCursor(CursorKind::Move);
    Point start = cursorPosition(window);
    const int rowTop = 3 * V + (track - homeView().firstVisibleTrack) * V;
    Rect outline{list.left, rowTop, list.right - 1, rowTop + V};
    invertOutline(window, outline);
    auto lastScroll = std::chrono::steady_clock::now();
    while (leftHeld()) {
        processPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Point now = cursorPosition(window);
        auto clock = std::chrono::steady_clock::now();
        // The list scrolls up while the cursor is above the rows, down while it is at or below 19
        // V.
        int scroll = now.y < 3 * V ? -1 : now.y >= 19 * V ? 1 : 0;
        // At most one scroll step every 100 ms.
        if (scroll && clock - lastScroll > std::chrono::milliseconds(100)) {
            lastScroll = clock;
            int first = std::clamp(homeView().firstVisibleTrack + scroll, 0, kLastFirstVisibleTrack);
            if (first != homeView().firstVisibleTrack) {
                // The outline is erased before the list redraws and drawn again after, so it is
                // not left half inverted.
                invertOutline(window, outline);
                scrollTrackList(window, first);
                pauseServingMessages(20);
                invertOutline(window, outline);
            }
        }
        Rect moved{list.left + now.x - start.x, rowTop + now.y - start.y, list.right - 1 + now.x - start.x,
                   rowTop + V + now.y - start.y};
        // Redrawn only when it has moved.
        if (moved.left != outline.left || moved.top != outline.top) {
            invertOutline(window, outline);
            outline = moved;
            invertOutline(window, outline);
        }
    }
    // Erased before the drop is acted on.
    invertOutline(window, outline);
    setCursor(CursorKind::Arrow);
    const int modifiers = keyModifiers();
    const int middle = (outline.top + outline.bottom) / 2;
    // The target row is taken from the outline's middle: with V 16, middle 100 gives (100 - 48) /
    // 16 = 3.
    const int row = middle >= 3 * V ? (middle - 3 * V) / V : -1;
    // Dragged left past kDragOutEdge, the track is deleted.
    if (outline.left < kDragOutEdge) {
        deleteTrack(window, track);
    } else if (row >= 0 && row < kVisibleTrackRows && homeView().firstVisibleTrack + row != track) {
        dropTrack(window, track, homeView().firstVisibleTrack + row, modifiers);
    }
    homeView().click = ClickState{};
    // Forces a full redraw, since tracks may have changed.
    trackListView().shownPattern = -1;
    selectTrack(window, std::clamp<int>(song().currentTrack, 0, kTracksPerPattern - 1));
    invalidate(window);
}

void renameTrack(Window* window, int row, int track) {
    SequencerState& state = song();
    TrackSlot& slot = trackSlot(state, state.currentPattern, track);
    auto typed = openNameBox({window, trackCellRect(homeView().panels.units, kNameColumn, row), slot.name, programValues().zoomLevel});
    // A cancelled box leaves the name as it was.
    if (!typed) return;
    storeName(slot.name, trackNameFromTyped(typed->data()));
}

void renamePattern(Window* window) {
    SequencerState& state = song();
    Rect rect{};
    findFieldRect(homeView().panels.tree.root(), kPatternNameField, rect);
    char* name = state.patternTable[state.currentPattern].name;
    auto typed = openNameBox({window, rect, name, programValues().zoomLevel});
    if (!typed) return;
    storeName(name, patternNameFromTyped(state.currentPattern, typed->data()));
}

void typeColumnValue(Window* window, int column, int row, int track) {
    SequencerState& state = song();
    ValueBoxRequest request{window, trackCellRect(homeView().panels.units, column, row), typedDigits(column), "",
                            homeView().panels.fonts.font[kNormalFont], column == kPortColumn ? kTakesPort : kTakesNumber};
    std::string typed = openValueBox(request);
    // An empty result means nothing was typed or the box was cancelled.
    if (typed.empty()) return;
    int value = 0;
    // A port is parsed by typedPortValue; other columns are parsed as integers and converted for
    // the column.
    if (column == kPortColumn) {
        if (!typedPortValue(typed, value)) return;
    } else {
        auto number = parseInteger(typed);
        if (!number) return;
        value = typedNumberValue(column, *number, loopDenominator(state));
    }
    storeColumnValue(window, column, track, value);
}

void typePatternNumber(Window* window) {
    Rect rect{};
    findFieldRect(homeView().panels.tree.root(), kPatternNumberField, rect);
    std::string typed = openValueBox({window, rect, 2, "", homeView().panels.fonts.font[kNormalFont], kTakesNumber});
    if (typed.empty()) return;
    auto number = parseInteger(typed);
    if (!number) return;
    // Checked after parsing, so bad input is dropped before the recording question.
    if (refusedWhileRecording(window, kMbIconError)) return;
    // Typed counting from 1.
    showPattern(window, *number - 1);
}

}  // namespace

void selectTrack(Window* window, int track) {
    SequencerState& state = song();
    track = std::clamp(track, 0, kTracksPerPattern - 1);
    releaseThru(state);
    int first = homeView().firstVisibleTrack;
    // Scrolls as little as needed: first row 0, 16 rows and track 20 give a first row of 5.
    if (track < first) first = track;
    else if (track > first + kVisibleTrackRows - 1) first = track - (kVisibleTrackRows - 1);
    state.currentTrack = int16_t(track);
    if (first != homeView().firstVisibleTrack) {
        homeView().firstVisibleTrack = first;
        setScrollPosition(window, first);
        redrawWholeList(window);
    } else {
        Canvas* canvas = windowCanvas(window);
        moveCurrentRow(canvas, homeView().panels, homeView().firstVisibleTrack);
        releaseCanvas(canvas);
    }
    copyTrackToThru(state);
    // Solo follows the new current track.
    applySolo(state);
}

void showTrackInList(Window* window, int pattern, int track) {
    // The open editor keeps its track and shows it again; the track list is not on screen.
    if (programValues().edited.open) {
        invalidate(window);
        return;
    }
    showPattern(window, pattern);
    selectTrack(window, track);
}

void nextTrack(Window* window) { selectTrack(window, song().currentTrack + 1); }
void previousTrack(Window* window) { selectTrack(window, song().currentTrack - 1); }

void scrollTrackList(Window* window, int firstVisibleTrack) {
    SequencerState& state = song();
    const int first = std::clamp(firstVisibleTrack, 0, kLastFirstVisibleTrack);
    // Nothing to do when both the scroll bar and the view are already there.
    if (first == scrollPosition(window) && first == homeView().firstVisibleTrack) return;
    homeView().firstVisibleTrack = first;
    // The current track is pulled into the visible rows.
    state.currentTrack = int16_t(std::clamp<int>(state.currentTrack, first, first + kVisibleTrackRows - 1));
    releaseThru(state);
    setScrollPosition(window, first);
    redrawWholeList(window);
    copyTrackToThru(state);
    applySolo(state);
}

bool isTrackListTypedEntry(Point point) {
    const int field = fieldAt(point);
    // Both pattern fields always count as typed entries.
    if (field == kPatternNumberField || field == kPatternNameField) return true;
    TrackListHit hit = trackListHit(homeView().panels.units, point.x, point.y);
    return hit.column == kNameColumn || isValueColumn(hit.column);
}

bool clickTrackList(Window* window, Point point, int buttonCode) {
    const int field = fieldAt(point);
    if (field == kPatternNumberField) {
        const int steps = clickSteps(homeView().click, buttonCode);
        // A click with no steps is still taken as handled.
        if (steps == 0) return true;
        if (refusedWhileRecording(window, kMbIconError)) return true;
        // One pattern per click, whatever the number of steps.
        showPattern(window, song().currentPattern + (steps > 0 ? 1 : -1));
        return true;
    }
    // A single click on the pattern name is taken but does nothing; the name is edited by double
    // click.
    if (field == kPatternNameField) return true;
    TrackListHit hit = trackListHit(homeView().panels.units, point.x, point.y);
    // Outside any column the click is handled only if it lies in the track list field.
    if (hit.column == 0) return field == kTrackList;
    const int track = homeView().firstVisibleTrack + hit.row;
    switch (hit.column) {
        case kMuteColumn: toggleMute(window, track); break;
        case kQuantizeColumn:
            if (buttonCode == kLeftButton) openQuantizeMenu(window, hit.row, track);
            break;
        case kNameColumn:
            if (buttonCode == kLeftButton) pressName(window, track);
            break;
        case kTrackNumberColumn: break;
        default: clickValueColumn(window, hit.column, track, buttonCode); break;
    }
    return true;
}

bool doubleClickTrackList(Window* window, Point point, bool typedEntries) {
    if (!isTrackListTypedEntry(point)) return false;
    const int field = fieldAt(point);
    if (field == kPatternNumberField) {
        // With typed entries off the double click is still taken, but no box opens.
        if (typedEntries) typePatternNumber(window);
        return true;
    }
    if (field == kPatternNameField) {
        renamePattern(window);
        redrawWholeList(window);
        return true;
    }
    TrackListHit hit = trackListHit(homeView().panels.units, point.x, point.y);
    const int track = homeView().firstVisibleTrack + hit.row;
    if (hit.column == kNameColumn) {
        SequencerState& state = song();
        // An empty track is made editable before it can be named.
        if (!trackSlot(state, state.currentPattern, track).hasData) {
            EditableTrackResult made = makeEditableTrack(state, state.currentPattern, track);
            if (made == EditableTrackResult::refusedWhileRecording) {
                refusedWhileRecording(window, state);
                return true;
            }
            // Any other result ends without renaming.
            if (made != EditableTrackResult::made) return true;
        }
        renameTrack(window, hit.row, track);
        redrawWholeList(window);
        return true;
    }
    if (typedEntries) typeColumnValue(window, hit.column, hit.row, track);
    return true;
}

void chooseQuantize(Window* window, int id) {
    SequencerState& state = song();
    // Refused while recording: the quantize value stays.
    if (refusedWhileRecording(window, state)) return;
    const int track = quantizeMenuTrack;
    TrackSlot& slot = trackSlot(state, state.currentPattern, track);
    // Stored even on an empty track; only a track with data has its chain quantized.
    slot.quantize = uint8_t(quantizeFromCommand(id));
    if (slot.hasData) {
        {
            EngineHalt halt(state);
            quantizeChain(state, slot.firstEvent, slot.quantize, quantizeSettings(programValues()));
        }
        resynchronise(state);
    }
    redrawCell(window, kQuantizeColumn, track);
}

// Called before the pop-up can open; a failed load leaves quantizePopup null.
void loadQuantizeMenu() { quantizePopup = loadPopupMenu("QUANT_MENU"); }

void destroyQuantizeMenu() {
    destroyPopupMenu(quantizePopup);
    // Reset so openQuantizeMenu skips the destroyed menu.
    quantizePopup = nullptr;
}

PopupMenu* quantizeMenu() { return quantizePopup; }
