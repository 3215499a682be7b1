/*
 * Field numbers, fixed storage for the main window's field tree and the push buttons' ids and
 * places. buildMainTree fills the records in order with the root first, and mainButtonPlaces
 * writes one ButtonPlace per button.
 */
#pragma once
#include "drawing/layout_units.h"
#include "drawing/screen_field.h"

// Field numbers of the main window's tree.
enum MainFieldNumber : int {
    kRootField = 1,
    kLowerPanel = 2,
    kSongPositionField = 3,
    kLeftLocatorField = 4,
    kRightLocatorField = 5,
    kClockField = 6,
    kEntryTransposeField = 7,
    kSignatureGroup = 8,
    kNumeratorField = 9,
    kDenominatorField = 10,
    kGrooveField = 11,
    kTempoField = 12,
    kUpperFrame = 13,
    kArrangementPanel = 14,
    kModeButton = 15,
    kArrangementList = 16,
    kEntryPatternColumn = 17,
    kEntryBarColumn = 18,
    kPositionLengthField = 19,
    kPreStartField = 20,
    kNextEntryButton = 21,
    kPreviousEntryButton = 22,
    kDeleteEntryButton = 23,
    kInsertEntryButton = 24,
    kEntryNameColumn = 25,
    kSongMuteStrip = 26,
    kParallelMuteButton = 27,
    kTrackList = 28,
    kPatternNameField = 29,
    kPatternNumberField = 30,
    kMidiThruField = 43,
    kPlayButton = 44,
    kStopButton = 45,
    kRecordButton = 46,
    kForwardButton = 47,
    kRewindButton = 48,
    kPauseButton = 49,
    kDropButton = 50,
};

// buildMainTree adds 38 records.
constexpr int kMainFieldCapacity = 48;

struct MainTree {
    ScreenField records[kMainFieldCapacity];
    // Records in use; buildMainTree sets it back to 0 before adding.
    int count;
    FieldArray array() { return {records, count}; }
    // The root is the first record because buildMainTree adds it first.
    ScreenField* root() { return &records[0]; }
};

// Builds the main tree for the units; field 6 is hidden unless the clock is shown.
void buildMainTree(MainTree& tree, const LayoutUnits& units, bool showClock);

// The nine push buttons of the main window.
enum MainButtonId : int {
    // Control ids of the push buttons, separate from the field numbers; ButtonPlace.id takes
    // these.
    kGridButton = 5201,
    kEventButton = 5202,
    kSoloButton = 5203,
    kTempoTrackButton = 5204,
    kSignTrackButton = 5205,
    kCycleButton = 5206,
    kPunchButton = 5207,
    kUndoButton = 5208,
    kMixerButton = 5209,
};

// A push button's pixel place and size in the main window and the text it shows.
struct ButtonPlace {
    int id;
    const char* text;
    int x;
    int y;
    int width;
    int height;
};

constexpr int kMainButtonCount = 9;
void mainButtonPlaces(const LayoutUnits& units, bool showClock, ButtonPlace places[kMainButtonCount]);
