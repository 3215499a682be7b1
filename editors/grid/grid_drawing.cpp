/*
 * Paints the grid of the event list editor: a keyboard strip across the top, bar, beat and groove
 * lines across the note area, note bars, and a value lane to the right. Every part is placed with
 * a GridGeometry from gridGeometry. Pitches run left to right at keyWidth pixels a semitone. Time
 * runs downward from windowStart, with y = (tick - windowStart) / zoom + noteTop, as the press
 * mapping in grid_clicks shows. drawGrid paints the whole; drawLaneRows, drawGridNote and
 * drawGridLane repaint parts of it.
 */
#include "editors/grid/grid_drawing.h"

#include <algorithm>
#include <string>

#include "drawing/main_panels.h"
#include "drawing/screen_fonts.h"
#include "platform/ui/canvas.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/name_tables.h"
#include "song/note_selection.h"
#include "song/timebase.h"

namespace {

// The black keys among the twelve semitones counted from C.
constexpr bool kBlackKey[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
// Widths of the white keys in half keys: C D E F G A B.
constexpr int kWhiteHalves[7] = {3, 4, 3, 3, 4, 4, 3};
constexpr int kWhiteSemitone[7] = {0, 2, 4, 5, 7, 9, 11};

// The keyboard fills rows V to 3V. Drawing starts at the octave holding lowestPitch and goes one
// octave further, so the partly visible last octave is drawn; the clip cuts the rest.
void drawKeyboard(Canvas* canvas, MainPanels& panels, const GridGeometry& g, const GridState& grid) {
    const int top = g.top + g.V, bottom = g.top + 3 * g.V;
    const int right = g.left + g.noteAreaWidth;
    fillRect(canvas, {g.left, top, right, bottom}, kWhite);
    setClip(canvas, {g.left, top, right, bottom});
    setPen(canvas, kBlack);
    setNoBrush(canvas);
    const int firstOctave = grid.lowestPitch / 12;
    for (int octave = firstOctave; octave * 12 < grid.lowestPitch + g.visiblePitches + 12; ++octave) {
        int x = g.left + (octave * 12 - grid.lowestPitch) * g.keyWidth;
        for (int i = 0; i < 7; ++i) {
            // With keyWidth 10, C is 15 pixels wide and D 20. Odd keyWidths lose half pixels to
            // integer division.
            const int w = kWhiteHalves[i] * g.keyWidth / 2;
            // The +1 makes neighbouring white keys share their edge line.
            drawRectangle(canvas, {x, top, x + w + 1, bottom});
            x += w;
        }
        setBrush(canvas, kBlack);
        for (int s = 0; s < 12; ++s) {
            if (!kBlackKey[s]) continue;
            const int bx = g.left + (octave * 12 + s - grid.lowestPitch) * g.keyWidth;
            // Black keys sit at their semitone's position and reach three fifths of the strip's
            // height.
            fillRect(canvas, {bx, top, bx + g.keyWidth, top + (bottom - top) * 3 / 5}, kBlack);
        }
        setNoBrush(canvas);
    }
    int previous = selectScreenFont(canvas, panels.fonts, panels.units, kNarrowFont);
    setTextColor(canvas, kRed);
    for (int pitch = grid.lowestPitch; pitch < std::min(128, grid.lowestPitch + g.visiblePitches); ++pitch) {
        if (pitch % 12) continue;
        const std::string name = noteText(pitch);
        // Each C is labelled with the last two characters of its note name.
        drawText(canvas, noteLeftX(g, grid, pitch), bottom - 14, name.substr(name.size() - 2));
    }
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
    clearClip(canvas);
}

// A beat or groove line closer than g pixels to the previous line is left out.
int skipGap(int zoom) { return zoom <= 11 ? 0 : zoom < 32 ? 1 : 2; }

// Bar lines are always drawn, with their bar number. Beat lines are dotted black and groove lines
// light grey; a line is left out when it falls within gap pixels of the last drawn line, and
// groove lines are left out when hideGroove is set.
void drawTimeLines(Canvas* canvas, MainPanels& panels, const GridGeometry& g, const GridState& grid) {
    const SequencerState& state = *panels.state;
    const int right = g.left + g.noteAreaWidth - 1;
    const uint32_t end = windowEnd(g, grid);
    const BarsBeatsTicks at = positionOf(state, grid.windowStart);
    Signature signature = signatureAt(state, grid.windowStart);
    // Steps back from windowStart to the start of its bar, with beats counted from 1. Example: bar
    // 5, beat 3, tick 10 with 384-tick beats gives windowStart - 10 - 768.
    int64_t barStart = int64_t(grid.windowStart) - at.ticks - int64_t(at.beats - 1) * beatLength(signature);
    int bar = at.bars;
    const int groove = panels.timebase->grooveStep;
    const int gap = skipGap(grid.zoom);
    int previousY = -1000;
    int previous = selectScreenFont(canvas, panels.fonts, panels.units, kNarrowFont);
    setTextColor(canvas, kRed);
    while (barStart < int64_t(end)) {
        // The signature is read again at each bar, so a change mid-window takes effect from the
        // next bar.
        signature = signatureAt(state, uint32_t(std::max<int64_t>(barStart, 0)));
        const int length = barLength(signature), beat = beatLength(signature);
        // Offsets go to whichever comes first, the next groove step or the next beat. Example:
        // groove 160 and beat 384 give 0, 160, 320, 384, 480, 640, 768.
        for (int offset = 0; offset < length; offset = std::min((offset / groove + 1) * groove, (offset / beat + 1) * beat)) {
            const int64_t t = barStart + offset;
            if (t < grid.windowStart || t >= end) continue;
            const int y = yOfTick(g, grid, uint32_t(t));
            if (offset == 0) {
                setPen(canvas, kBlack);
                drawLine(canvas, g.left, y, right, y);
                drawText(canvas, right - 3 * g.H, y, std::to_string(bar));
            } else if (y - previousY > gap) {
                const bool onBeat = offset % beat == 0;
                // A hidden groove line does not update previousY, so it cannot push a following
                // beat line out.
                if (!onBeat && grid.hideGroove) continue;
                setPen(canvas, onBeat ? kBlack : kLightGrey, onBeat ? PenStyle::Dot : PenStyle::Solid);
                drawLine(canvas, g.left, y, right, y);
            } else {
                continue;
            }
            previousY = y;
        }
        barStart += length;
        ++bar;
    }
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
}

// The right edge stops one pixel inside noteAreaWidth.
Rect noteArea(const GridGeometry& g) { return {g.left, g.noteTop, g.left + g.noteAreaWidth - 1, g.noteBottom}; }

// One note on's bar with its velocity line, when its pitch is visible and it reaches into the
// window; the caller clips to the note area.
void drawNote(Canvas* canvas, const SequencerState& state, const GridGeometry& g, const GridState& grid, EventRecord* p) {
    const int highest = std::min(127, grid.lowestPitch + g.visiblePitches - 1);
    if (!isNoteOn(p) || p->data1() < grid.lowestPitch || p->data1() > highest) return;
    const uint32_t end = windowEnd(g, grid);
    const NoteOffSearch off = findNoteOff(state, p);
    // A note without a note off runs to the window's end, and it is drawn unselected.
    const uint32_t stop = off.found ? off.position->tick() : end;
    if (stop < grid.windowStart || p->tick() >= end) return;
    const int x = noteLeftX(g, grid, p->data1());
    const int y1 = yOfTick(g, grid, p->tick());
    // A bar is at least V / 8 pixels tall, so very short notes still show.
    const int y2 = std::max(off.found ? yOfTick(g, grid, stop) : g.noteBottom, y1 + g.V / 8);
    const bool selected = off.found && noteSelected(*off.position);
    // The bar is keyWidth - 2 pixels wide, leaving a gap between neighbouring pitches.
    fillRect(canvas, {x, y1, std::min(x + g.keyWidth - 2, noteArea(g).right), y2}, selected ? kBlack : kMidGrey);
    if (g.keyWidth >= 5) {
        const int mid = x + (g.keyWidth - 2) / 2;
        setPen(canvas, kWhite);
        // The white line's length is proportional to velocity. Example: velocity 64 on a 40-pixel
        // bar gives 20 pixels.
        drawLine(canvas, mid, y1, mid, y1 + (y2 - y1) * p->data2() / 128);
    }
}

void drawNotes(Canvas* canvas, MainPanels& panels, EventRecord* chain, const GridGeometry& g, const GridState& grid) {
    const SequencerState& state = *panels.state;
    const uint32_t end = windowEnd(g, grid);
    setClip(canvas, noteArea(g));
    // Notes reaching into the window from far before it are left out, as in the searches.
    const uint32_t from = grid.windowStart - std::min(grid.windowStart, uint32_t(grid.zoom * kTicksPerWhole));
    for (EventRecord* p = findFirstAtOrAfter(state, chain, from); !isChainEnd(p) && p->tick() < end; p = nextEvent(state, p)) {
        drawNote(canvas, state, g, grid, p);
    }
    clearClip(canvas);
}

Color laneColour(int kind, int value, bool selected) {
    // Kinds from -1 up are coloured around the centre value 64: orange below, black at 64 and red
    // above. The other kinds show black when selected, red at 127 and mid grey otherwise.
    if (kind == -1 || kind >= 0) return value < 64 ? kOrange : value == 64 ? kBlack : kRed;
    if (selected) return kBlack;
    return value == 127 ? kRed : kMidGrey;
}

std::string laneName(int kind) {
    const char* name = controllerName(kind);
    // The table name is used unless it is missing, empty or all blanks. Otherwise "Control" is
    // followed by the number right-aligned in the last three of eleven characters, so 7 gives
    // "Control   7".
    if (name && *name && std::string(name).find_first_not_of(' ') != std::string::npos) return name;
    std::string text = "Control    ";
    const std::string number = std::to_string(kind);
    text.replace(text.size() - 3, 3, std::string(3 - number.size(), ' ') + number);
    return text;
}

int laneBarHeight(const GridGeometry& g) { return std::max(1, g.V / 8); }

// The bars of the lane's events from tick `from` to before `end`.
void drawLaneBars(Canvas* canvas, const SequencerState& state, EventRecord* chain, const GridGeometry& g, const GridState& grid,
                  uint32_t from, uint32_t end) {
    const int width = g.laneRight - g.laneLeft;
    for (EventRecord* p = findFirstAtOrAfter(state, chain, from); !isChainEnd(p) && p->tick() < end; p = nextEvent(state, p)) {
        const int value = laneValue(*p, grid.laneKind);
        if (value < 0) continue;
        int length = (width - 3) * value / 128;
        // Velocity bars are at least one pixel, so the smallest velocities still show.
        if (grid.laneKind == kVelocityLane) length = std::max(length, 1);
        bool selected = false;
        if (grid.laneKind == kVelocityLane) {
            const NoteOffSearch off = findNoteOff(state, p);
            selected = off.found && noteSelected(*off.position);
        }
        const int y = yOfTick(g, grid, p->tick());
        const Color colour = laneColour(grid.laneKind, value, selected);
        fillRect(canvas, {g.laneRight - length, y, g.laneRight, y + laneBarHeight(g)}, colour);
    }
}

// The header holds the lane's name and a short mark at its middle. Below it, the lane is cleared
// and all its bars in the window are drawn again.
void drawLane(Canvas* canvas, MainPanels& panels, EventRecord* chain, const GridGeometry& g, const GridState& grid) {
    const SequencerState& state = *panels.state;
    const Rect header{g.laneLeft, g.top + g.V, g.laneRight, g.top + 3 * g.V};
    fillRect(canvas, header, kWhite);
    setPen(canvas, kBlack);
    setNoBrush(canvas);
    drawRectangle(canvas, header);
    const int previous = selectScreenFont(canvas, panels.fonts, panels.units, kSmallFont);
    setTextColor(canvas, kBlack);
    drawCenteredText(canvas, {header.left, header.top, header.right, header.bottom - g.V / 2}, laneName(grid.laneKind));
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
    const int middle = (g.laneLeft + g.laneRight) / 2;
    drawLine(canvas, middle, header.bottom - g.V / 2, middle, header.bottom);
    const Rect lane{g.laneLeft, g.noteTop, g.laneRight, g.noteBottom};
    fillRect(canvas, lane, kWhite);
    drawLine(canvas, g.laneLeft, g.noteTop, g.laneLeft, g.noteBottom);
    drawLaneBars(canvas, state, chain, g, grid, grid.windowStart, windowEnd(g, grid));
}

}  // namespace

// Returns the value the lane shows for e, or -1 when e is not of the lane's kind. -4 is key
// pressure, -3 program, -2 channel pressure and -1 pitch wheel, its second data byte. Kinds 0 and
// up are that controller number.
int laneValue(const EventRecord& e, int kind) {
    const uint8_t type = e.status() & 0xF0;
    switch (kind) {
        case kVelocityLane: return isNoteOn(&e) ? e.data2() : -1;
        case -4: return type == 0xA0 ? e.data2() : -1;
        case -3: return type == 0xC0 ? e.data1() : -1;
        case -2: return type == 0xD0 ? e.data1() : -1;
        case -1: return type == 0xE0 ? e.data2() : -1;
        default: return type == 0xB0 && e.data1() == kind ? e.data2() : -1;
    }
}

// Everything below the top row is cleared first. Notes and the lane are drawn only when there is a
// chain, and the line left of the lane is drawn last, on top.
void drawGrid(Canvas* canvas, MainPanels& panels, EventRecord* chain, GridState& grid) {
    const GridGeometry g = gridGeometry(panels.units, grid);
    fillRect(canvas, {g.left, g.top + g.V, g.laneRight, g.noteBottom}, kWhite);
    drawKeyboard(canvas, panels, g, grid);
    drawTimeLines(canvas, panels, g, grid);
    if (chain) drawNotes(canvas, panels, chain, g, grid);
    if (chain) drawLane(canvas, panels, chain, g, grid);
    setPen(canvas, kBlack);
    drawLine(canvas, g.laneLeft - 1, g.top + g.V, g.laneLeft - 1, g.noteBottom);
}

// Repaints the lane between two y positions, clamped to the note area. Nothing is drawn when there
// is no chain or the band is empty.
void drawLaneRows(Canvas* canvas, MainPanels& panels, EventRecord* chain, GridState& grid, int top, int bottom) {
    const GridGeometry g = gridGeometry(panels.units, grid);
    top = std::max(top, g.noteTop);
    bottom = std::min(bottom, g.noteBottom);
    if (!chain || top >= bottom) return;
    // Right of the lane's left line, which stays.
    const Rect band{g.laneLeft + 1, top, g.laneRight, bottom};
    fillRect(canvas, band, kWhite);
    setClip(canvas, band);
    // A bar that starts a little above the band reaches into it.
    const int64_t from = std::max<int64_t>(tickAtY(g, grid, top - laneBarHeight(g) + 1), grid.windowStart);
    // The band ends at the tick of its bottom row, or at the window's end if that comes sooner.
    const uint32_t end = uint32_t(std::min<int64_t>(tickAtY(g, grid, bottom), windowEnd(g, grid)));
    drawLaneBars(canvas, *panels.state, chain, g, grid, uint32_t(from), end);
    clearClip(canvas);
}

// Draws one note over what is already there, without clearing its place first.
void drawGridNote(Canvas* canvas, MainPanels& panels, GridState& grid, EventRecord* noteOn) {
    const GridGeometry g = gridGeometry(panels.units, grid);
    setClip(canvas, noteArea(g));
    drawNote(canvas, *panels.state, g, grid, noteOn);
    clearClip(canvas);
}

void drawGridLane(Canvas* canvas, MainPanels& panels, EventRecord* chain, GridState& grid) {
    if (chain) drawLane(canvas, panels, chain, gridGeometry(panels.units, grid), grid);
}
