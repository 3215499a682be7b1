#pragma once
#include <cstdint>
#include <string>

#include "state/sequencer_state.h"
#include "drawing/layout_units.h"
#include "platform/ui/geometry.h"

// The columns of the track list, numbered as fields of the main window.
enum TrackColumn : int {
    kTrackNumberColumn = 31,
    kQuantizeColumn = 32,
    kTransposeColumn = 33,
    kChannelColumn = 34,
    kMuteColumn = 35,
    kNameColumn = 36,
    kLoopColumn = 37,
    kDelayColumn = 38,
    kCompressColumn = 39,
    kPortColumn = 40,
    kVelocityColumn = 41,
};

constexpr int kVisibleTrackRows = 16;
constexpr int kLastFirstVisibleTrack = kTracksPerPattern - kVisibleTrackRows;
constexpr int kTrackColumnCount = 11;
constexpr int kTrackColumns[kTrackColumnCount] = {
    kTrackNumberColumn, kMuteColumn, kTransposeColumn, kNameColumn, kLoopColumn, kDelayColumn,
    kCompressColumn, kVelocityColumn, kQuantizeColumn, kPortColumn, kChannelColumn};

constexpr uint32_t kLoopBase = 3071;  // a loop of n beats ends at n beats past this tick

// Column rectangle (rows 3V to 19V).
Rect trackColumnRect(const LayoutUnits& units, int column);

// The column and row under a point; column 0 when the point lies on none of the rows.
struct TrackListHit {
    int column;
    int row;
};
TrackListHit trackListHit(const LayoutUnits& units, int x, int y);
// The rectangle of one row of a column.
Rect trackCellRect(const LayoutUnits& units, int column, int row);

// Loop lengths in beats of the signature denominator in force.
int loopBeats(uint32_t loopEnd, int denominator);
uint32_t loopEndFromBeats(int beats, int denominator);
int maxLoopBeats(int denominator);

// The text a cell shows for a track (track 0-23).
std::string trackCellText(const TrackSlot& slot, int column, int track, int denominator);

// The value a column edits, as the user sees it (the loop in beats), and its range.
int columnValue(const TrackSlot& slot, int column, int denominator);
void setColumnValue(TrackSlot& slot, int column, int value, int denominator);
struct ColumnRange {
    int minimum;
    int maximum;
};
ColumnRange columnRange(int column, int denominator);
// Whether the column is changed by clicks and typed values.
bool isValueColumn(int column);

// A click taking `steps` (1, -1, 10, -10): Ctrl sets 0 where the column has a zero reset,
// Shift moves the transpose an octave; the result is clamped to the column's range.
int clickedColumnValue(int column, int value, int steps, bool shift, bool control, int denominator);

// Typed entry: the characters the box takes; the port is typed as a letter, the channel
// as 1..16. False when the text is no value for the column; the value is clamped.
int typedDigits(int column);
bool typedPortValue(const std::string& typed, int& value);
int typedNumberValue(int column, int number, int denominator);

// The quantize pop-up's commands and the value each stores.
bool isQuantizeCommand(int id);
int quantizeFromCommand(int id);

// One refresh of a track's activity meter.
enum class MeterAction { none, grow, shrink };
struct MeterStep {
    MeterAction action;
    Color color;    // grow
    int length;     // the bar length after the step
};
constexpr uint8_t kNoActivity = 255;
MeterStep meterStep(Shared<uint8_t>& activity, uint8_t level, bool muted, int16_t& barLength, int V, int cellWidth);
