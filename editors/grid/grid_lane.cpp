/*
 * Handles pointer drags in the grid editor's controller lane. laneClick either steps the lane kind
 * from the lane header or starts a drag in the lane. For a drag it picks a tool from the button
 * and Shift, then calls laneStep at the press and again at each later pointer move while a button
 * is held. Each step collects the lane's events in a tick band around the pointer, then views,
 * erases, inserts or rewrites them with the engine halted, makes the last one current and redraws
 * only the rows it touched. Previews go through the shared waitingPreview slot, and the drag stops
 * once gridChainIntact reports that another chain change came in while messages were served.
 */
#include "editors/grid/grid_lane.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs/click_rule.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/grid/grid_drawing.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_notes.h"
#include "editors/grid/grid_screen.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/keys.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// The pencil inserts nothing unless at least this many blocks are still free in the pool.
constexpr uint32_t kLaneInsertFreeBlocks = 4;

CursorKind cursorFor(LaneTool tool) {
    switch (tool) {
        case LaneTool::magnifier: return CursorKind::Magnify;
        case LaneTool::finger: return CursorKind::PointFinger;
        case LaneTool::pencil: return CursorKind::Pencil;
        case LaneTool::eraser: return CursorKind::Eraser;
    }
    // Reached only for a value outside the four tools.
    return CursorKind::Arrow;
}

// Program and channel pressure keep their value in the first data byte.
void setLaneValue(EventRecord& e, int kind, int value) {
    if (kind == -3 || kind == -2) e.setData1(uint8_t(value));
    else e.setData2(uint8_t(value));
}

// Negative kinds pick a fixed status: -1 gives E0 with data1 64, -4 gives A0 with data1 64, and -3
// and -2 give C0 and D0 with the value in data1 and data2 0. Kind 0 and up gives status B0 with
// the kind as data1 and the value as data2. For example, kind 7, channel 2 and value 100 give
// status B2, data1 7 and data2 100. The channel is ORed into the low nibble, so it must be below
// 16.
EventRecord newLaneEvent(int kind, uint8_t channel, uint32_t tick, int value) {
    uint8_t status = 0xB0, data1 = uint8_t(std::max(kind, 0)), data2 = uint8_t(value);
    if (kind == -1) status = 0xE0, data1 = 64;
    else if (kind == -4) status = 0xA0, data1 = 64;
    else if (kind == -3 || kind == -2) status = kind == -3 ? 0xC0 : 0xD0, data1 = uint8_t(value), data2 = 0;
    EventRecord made{{data1, data2, 0, 0, 0, uint8_t(status | channel)}};
    made.setTick(tick);
    return made;
}

// Previews go out one per engine housekeeping pass: during a drag the event last touched
// waits while an earlier preview is still pending, and a newer one takes its place.
std::optional<EventRecord> waitingPreview;

// With wait false, nothing goes out while the engine's previewRequest is nonzero, and the event
// stays in the slot for a later call. With wait true, as at the end of a drag, it goes out
// regardless. The slot is emptied once the event is sent, so no event is previewed twice.
void sendWaitingPreview(bool wait) {
    if (!waitingPreview || (!wait && programValues().state->previewRequest.load() != 0)) return;
    previewEvent(*waitingPreview);
    waitingPreview.reset();
}

// The event made current and the current-event line drawn again, nothing else of the window.
void showCurrent(Window* window, EventRecord* event) {
    EventListEditor& editor = eventListEditor();
    setCurrentEvent(*programValues().state, editor, event);
    editor.keepCurrent = true;
    editor.lastFound = nullptr;
    // The list is placed for the new current event before row 0 is drawn.
    placeEventList(*programValues().state, editor);
    Canvas* canvas = windowCanvas(window);
    drawEventRow(canvas, homeView().panels, editor, 0);
    releaseCanvas(canvas);
}

// A change with the engine halted, which then goes on from the song position. No lane event
// leaves a note sounding, so no release is asked for: a drag is not held up waiting for one.
void changeLaneEvents(SequencerState& state, const std::function<void()>& change) {
    {
        // The halt ends at the closing brace, so resynchronise runs only once the whole change is
        // done.
        EngineHalt halt(state);
        change();
    }
    resynchronise(state);
}

}  // namespace

LaneTool laneTool(int buttonCode, int modifiers) {
    const bool shift = modifiers & kModShift;
    // Any right-button bit wins over the left, and Shift is the only modifier read.
    if (buttonCode & kRightButton) return shift ? LaneTool::eraser : LaneTool::pencil;
    return shift ? LaneTool::finger : LaneTool::magnifier;
}

void laneStep(Window* window, Point at, LaneTool tool, bool down) {
    GridState& grid = gridState();
    MainPanels& panels = homeView().panels;
    const GridGeometry g = gridGeometry(panels.units, grid);
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    const int kind = grid.laneKind;
    // Velocity values belong to note ons, so the pencil and the eraser, which would add or remove
    // events, do nothing in that lane; the finger still rewrites velocities there.
    if (kind == kVelocityLane && (tool == LaneTool::pencil || tool == LaneTool::eraser)) return;
    // A recording begun during the drag (its key is served between steps) ends its changes.
    if (tool != LaneTool::magnifier && state.recording.load()) return;
    int64_t tick = std::clamp<int64_t>(tickAtY(g, grid, at.y), 0, kLastTick);
    // Only the pencil snaps to the groove; the other tools act at the raw tick.
    if (tool == LaneTool::pencil) tick = snapToGroove(uint32_t(tick), programValues().timebase.grooveStep);
    const int width = g.laneRight - g.laneLeft;
    // The value falls from 128 at the lane's left edge toward 0 at its right. For example, a width
    // of 256 with the pointer 64 pixels in gives 128 - 32 = 96. Velocity stays at least 1, since a
    // note on of velocity 0 reads as a note off.
    int value = 128 - 128 * (at.x - g.laneLeft) / std::max(width, 1);
    value = std::clamp(value, kind == kVelocityLane ? 1 : 0, 127);
    // Control held puts the value at 64 wherever the pointer is.
    if (keyModifiers() & kModControl) value = 64;
    // With zoom as ticks per pixel, the band starts V/8 pixels above the tick, or one pixel later
    // when moving down, and ends one pixel below it. For example, zoom 4 and V 16 give from = tick
    // - 8 + 4 when moving down and to = tick + 4. The start is clamped at 0 before the unsigned
    // conversion.
    const uint32_t from = uint32_t(std::max<int64_t>(tick - int64_t(grid.zoom) * g.V / 8 + (down ? grid.zoom : 0), 0));
    const uint32_t to = uint32_t(tick) + uint32_t(grid.zoom);
    EventRecord* first = editedChain(state, editor);
    std::vector<EventRecord*> found;
    // The pointers are gathered before any change, and only events that have a value in this lane
    // kind are kept.
    for (EventRecord* p = findFirstAtOrAfter(state, first, from); !isChainEnd(p) && p->tick() <= to; p = nextEvent(state, p)) {
        if (laneValue(*p, kind) >= 0) found.push_back(p);
    }
    // The last one found is the latest in tick.
    EventRecord* touched = found.empty() ? nullptr : found.back();
    if (tool == LaneTool::magnifier) {
        if (!touched) return;
    } else if (tool == LaneTool::eraser) {
        if (!touched) return;
        changeLaneEvents(state, [&] {
            int freed = 0;
            // From the last, so the earlier pointers stay where they are.
            for (auto p = found.rbegin(); p != found.rend(); ++p) freed += deleteGroup(state, *p);
            // freed counts the blocks given back, so it goes in negated.
            countEditedBlocks(state, editor, -freed);
        });
        // The event that took the erased ones' place.
        touched = findFirstAtOrAfter(state, editedChain(state, editor), from);
    } else if (!touched) {
        // Over an empty band only the pencil inserts; the finger does nothing.
        if (tool != LaneTool::pencil || state.freeBlocks < kLaneInsertFreeBlocks) return;
        const TrackSlot& slot = trackSlot(state, editor.pattern, editor.track);
        // A slot channel of 16 or more falls back to 0, keeping the OR in newLaneEvent within the
        // low nibble.
        const uint8_t channel = slot.channel < 16 ? slot.channel : 0;
        changeLaneEvents(state, [&] {
            EventRecord* at = findFirstAfter(state, editedChain(state, editor), uint32_t(tick));
            const int taken = insertRecords(state, at, std::vector{newLaneEvent(kind, channel, uint32_t(tick), value)});
            // On a failed insert touched stays null, and the step ends after the halt.
            if (taken < 0) return;
            countEditedBlocks(state, editor, taken);
            touched = at;
        });
        if (!touched) return;
    } else {
        // Each event in the band gets the same value, so a finger drag flattens the lane under it.
        changeLaneEvents(state, [&] {
            for (EventRecord* p : found) setLaneValue(*p, kind, value);
        });
    }
    if (tool != LaneTool::eraser) {
        // Each step overwrites the slot, so only the newest touched event waits for its turn.
        waitingPreview = *touched;
        sendWaitingPreview(false);
    }
    showCurrent(window, touched);
    // The magnifier changed nothing, so no lane row needs drawing.
    if (tool == LaneTool::magnifier) return;
    Canvas* canvas = windowCanvas(window);
    // The redraw starts at the band's start, or at the window's start when the band begins above
    // it, and reaches V/8 plus 2 pixels below the band's end.
    drawLaneRows(canvas, panels, editedChain(state, editor), grid, yOfTick(g, grid, std::max(from, grid.windowStart)),
                 yOfTick(g, grid, to) + g.V / 8 + 2);
    // The notes' velocity lines follow the velocity lane.
    if (kind == kVelocityLane) {
        takeOffPlayLine(canvas);
        for (EventRecord* p : found) drawGridNote(canvas, panels, grid, p);
    }
    releaseCanvas(canvas);
}

bool laneClick(Window* window, Point point, int buttonCode, int modifiers) {
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    // Clicks in the border zone at the lane's left edge are not taken as lane clicks.
    if (point.x < g.laneLeft + kBorderZone || point.x >= g.laneRight) return false;
    if (point.y >= g.top + g.V && point.y < g.noteTop) {
        // The button gives the direction, and the kind stays between kVelocityLane and
        // kLastLaneKind.
        grid.laneKind = std::clamp(grid.laneKind + buttonDirection(buttonCode), kVelocityLane, kLastLaneKind);
        Canvas* canvas = windowCanvas(window);
        drawGridLane(canvas, homeView().panels, editedChain(*programValues().state, eventListEditor()), grid);
        releaseCanvas(canvas);
        // Waiting for the release keeps one press from stepping the kind more than once.
        waitForRelease();
        return true;
    }
    if (point.y < g.noteTop || point.y >= g.noteBottom) return false;
    const LaneTool tool = laneTool(buttonCode, modifiers);
    // This matches laneStep: the finger always edits, while the pencil and the eraser edit only
    // outside the velocity lane.
    const bool changes = tool == LaneTool::finger || (tool != LaneTool::magnifier && grid.laneKind != kVelocityLane);
    // Asked once for the drag rather than at every pointer step.
    if (changes && refusedWhileRecording(window, *programValues().state)) {
        waitForRelease(kLeftButton | kRightButton);
        return true;
    }
    setCursor(cursorFor(tool));
    Point last = point;
    const SequencerState& state = *programValues().state;
    laneStep(window, point, tool, false);
    // The count is taken after each of the drag's own steps, so only changes made while messages
    // are served break the drag.
    uint32_t chainChanges = chainChangeCount(state);
    while (mouseButtonsDown() != 0) {
        // Messages are served here, and this is where a foreign chain change can come in.
        pauseServingMessages(5);
        if (!gridChainIntact(chainChanges)) {
            waitForRelease(kLeftButton | kRightButton);
            break;
        }
        sendWaitingPreview(false);
        const Point now = cursorPosition(window);
        // With the pointer unmoved, only the waiting preview is retried.
        if (now.x == last.x && now.y == last.y) continue;
        laneStep(window, now, tool, now.y > last.y);
        chainChanges = chainChangeCount(state);
        last = now;
    }
    // The last waiting preview goes out even while an earlier one is pending.
    sendWaitingPreview(true);
    setCursor(CursorKind::Arrow);
    homeView().click = ClickState{};
    return true;
}
