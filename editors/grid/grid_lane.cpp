#include "editors/grid/grid_lane.h"

#include <algorithm>
#include <vector>

#include "dialogs/click_rule.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_edits.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_notes.h"
#include "editors/home/home_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"

namespace {

constexpr uint32_t kLaneInsertFreeBlocks = 4;

enum class LaneTool { magnifier, finger, pencil, eraser };

LaneTool toolFor(int buttonCode, int modifiers) {
    const bool shift = modifiers & kModShift;
    if (buttonCode & kRightButton) return shift ? LaneTool::eraser : LaneTool::pencil;
    return shift ? LaneTool::finger : LaneTool::magnifier;
}

CursorKind cursorFor(LaneTool tool) {
    switch (tool) {
        case LaneTool::magnifier: return CursorKind::Magnify;
        case LaneTool::finger: return CursorKind::PointFinger;
        case LaneTool::pencil: return CursorKind::Pencil;
        case LaneTool::eraser: return CursorKind::Eraser;
    }
    return CursorKind::Arrow;
}

bool ofLaneKind(const EventRecord* p, int kind) {
    const uint8_t type = p->status() & 0xF0;
    switch (kind) {
        case kVelocityLane: return isNoteOn(p);
        case -4: return type == 0xA0;
        case -3: return type == 0xC0;
        case -2: return type == 0xD0;
        case -1: return type == 0xE0;
        default: return type == 0xB0 && p->data1() == kind;
    }
}

// Program and channel pressure keep their value in the first data byte.
void setLaneValue(EventRecord& e, int kind, int value) {
    if (kind == -3 || kind == -2) e.setData1(uint8_t(value));
    else e.setData2(uint8_t(value));
}

EventRecord newLaneEvent(int kind, uint8_t channel, uint32_t tick, int value) {
    uint8_t status = 0xB0, data1 = uint8_t(std::max(kind, 0)), data2 = uint8_t(value);
    if (kind == -1) status = 0xE0, data1 = 64;
    else if (kind == -4) status = 0xA0, data1 = 64;
    else if (kind == -3 || kind == -2) status = kind == -3 ? 0xC0 : 0xD0, data1 = uint8_t(value), data2 = 0;
    EventRecord made{{data1, data2, 0, 0, 0, uint8_t(status | channel)}};
    made.setTick(tick);
    return made;
}

// One pointer position of a lane drag.
void laneStep(Window* window, const GridGeometry& g, Point at, LaneTool tool, bool down) {
    GridState& grid = gridState();
    EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    const int kind = grid.laneKind;
    if (kind == kVelocityLane && (tool == LaneTool::pencil || tool == LaneTool::eraser)) return;
    int64_t tick = std::max<int64_t>(tickAtY(g, grid, at.y), 0);
    if (tool == LaneTool::pencil) tick = snapToGroove(uint32_t(tick), programValues().timebase.grooveStep);
    const int width = g.laneRight - g.laneLeft;
    int value = 128 - 128 * (at.x - g.laneLeft) / std::max(width, 1);
    value = std::clamp(value, kind == kVelocityLane ? 1 : 0, 127);
    if (keyModifiers() & kModControl) value = 64;
    const int64_t from = tick - int64_t(grid.zoom) * g.V / 8 + (down ? grid.zoom : 0);
    const uint32_t to = uint32_t(tick) + uint32_t(grid.zoom);
    EventRecord* first = editedChain(state, editor);
    std::vector<EventRecord*> found;
    for (EventRecord* p = findFirstAtOrAfter(state, first, uint32_t(std::max<int64_t>(from, 0))); !isChainEnd(p) && p->tick() <= to;
         p = nextEvent(state, p)) {
        if (ofLaneKind(p, kind)) found.push_back(p);
    }
    if (tool == LaneTool::magnifier) {
        if (found.empty()) return;
        editor.current = found.back();
        editor.keepCurrent = true;
        refreshEventList(window);
        previewEvent(*found.back());
        return;
    }
    if (found.empty() && tool != LaneTool::pencil) return;
    if (found.empty() && state.freeBlocks < kLaneInsertFreeBlocks) return;
    const TrackSlot& slot = trackSlot(state, editor.pattern, editor.track);
    const uint8_t channel = slot.channel < 16 ? slot.channel : 0;
    changeEditedChain(window, [&](SequencerState& s) -> EventRecord* {
        if (tool == LaneTool::eraser) {
            int freed = 0;
            // From the last, so the earlier pointers stay where they are.
            for (auto p = found.rbegin(); p != found.rend(); ++p) freed += deleteGroup(s, *p);
            countEditedBlocks(s, editor, -freed);
            return nullptr;
        }
        if (found.empty()) {
            EventRecord* chain = editedChain(s, editor);
            const int taken = insertRecords(s, findFirstAfter(s, chain, uint32_t(tick)),
                                            std::vector{newLaneEvent(kind, channel, uint32_t(tick), value)});
            if (taken > 0) countEditedBlocks(s, editor, taken);
            return nullptr;
        }
        for (EventRecord* p : found) setLaneValue(*p, kind, value);
        return found.back();
    });
}

}  // namespace

bool laneClick(Window* window, Point point, int buttonCode, int modifiers) {
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    if (point.x < g.laneLeft + kBorderZone || point.x >= g.laneRight) return false;
    if (point.y >= g.top + g.V && point.y < g.noteTop) {
        const int step = buttonCode == kLeftButton ? 1 : buttonCode == kRightButton ? -1 : 0;
        grid.laneKind = std::clamp(grid.laneKind + step, kVelocityLane, kLastLaneKind);
        invalidate(window);
        waitForRelease();
        return true;
    }
    if (point.y < g.noteTop || point.y >= g.noteBottom) return false;
    const LaneTool tool = toolFor(buttonCode, modifiers);
    setCursor(cursorFor(tool));
    Point last = point;
    laneStep(window, g, point, tool, false);
    while (mouseButtonsDown() != 0) {
        pauseServingMessages(5);
        const Point now = cursorPosition(window);
        if (now.x == last.x && now.y == last.y) continue;
        laneStep(window, g, now, tool, now.y > last.y);
        last = now;
    }
    setCursor(CursorKind::Arrow);
    homeView().click = ClickState{};
    return true;
}
