/*
 * Builds the main window's field tree in MainTree's fixed record array. add takes the next record,
 * gives it a look and a rectangle in cell widths H and row heights V, and appends it to its
 * parent's children; the reference it returns lets later calls nest fields inside it.
 * buildMainTree resets the count first, so a rebuild for a new zoom level reuses the same records.
 * mainButtonPlaces gives the push buttons' places in the same units.
 */
#include "drawing/main_layout.h"

namespace {

// How add frames, colours and grows a field's rectangle.
enum Look { kPlain, kFramedGrey, kGreyEnlarged, kButton, kButtonWidened, kUpperFrameLook };

// Adds a record under the parent with the rectangle and look; framed fields grow a pixel.
ScreenField& add(MainTree& tree, ScreenField* parent, int number, int l, int t, int r, int b, Look look) {
    // Records are taken in call order; the 38 added by buildMainTree stay within
    // kMainFieldCapacity.
    ScreenField& field = tree.records[tree.count++];
    initialiseField(field, number);
    switch (look) {
        case kPlain: break;
        case kFramedGrey:
            field.framed = 1;
            field.background = kLightGreyBackground;
            // Framed fields grow one pixel on every side and the upper frame two; kGreyEnlarged
            // grows without a frame, and kButtonWidened grows left, top and right but not bottom.
            l -= 1, t -= 1, r += 1, b += 1;
            break;
        case kUpperFrameLook:
            field.framed = 1;
            field.background = kLightGreyBackground;
            l -= 2, t -= 2, r += 2, b += 2;
            break;
        case kGreyEnlarged:
            field.background = kLightGreyBackground;
            l -= 1, t -= 1, r += 1, b += 1;
            break;
        case kButton: field.kind = kButtonFrame; break;
        case kButtonWidened:
            field.kind = kButtonFrame;
            l -= 1, t -= 1, r += 1;
            break;
    }
    setFieldRect(field, l, t, r, b);
    // Only the root has no parent; every other record joins its parent's firstChild list.
    if (parent) appendField(parent->firstChild, field);
    return field;
}

}  // namespace

void buildMainTree(MainTree& tree, const LayoutUnits& units, bool showClock) {
    const int H = units.H, V = units.V;
    tree.count = 0;
    // The root spans -32000..32000 so every point of the window falls inside it.
    ScreenField& root = add(tree, nullptr, kRootField, -32000, -32000, 32000, 32000, kPlain);

    // The lower panel starts a quarter row below row 20; with V = 16 its top is 324.
    ScreenField& lower = add(tree, &root, kLowerPanel, 3 * H, 20 * V + V / 4, 75 * H, 27 * V, kFramedGrey);
    add(tree, &lower, kSongPositionField, 51 * H, 21 * V + V / 4, 64 * H, 22 * V + V / 4, kFramedGrey);
    add(tree, &lower, kTempoField, 66 * H, 21 * V + V / 4, 73 * H, 22 * V + V / 4, kFramedGrey);
    add(tree, &lower, kRewindButton, 37 * H, 21 * V - V / 4, 41 * H, 23 * V - V / 4, kButton);
    add(tree, &lower, kPauseButton, 41 * H, 21 * V - V / 4, 45 * H, 23 * V - V / 4, kButton);
    add(tree, &lower, kForwardButton, 45 * H, 21 * V - V / 4, 49 * H, 23 * V - V / 4, kButton);
    add(tree, &lower, kStopButton, 37 * H, 23 * V - V / 4, 41 * H, 25 * V - V / 4, kButton);
    add(tree, &lower, kPlayButton, 41 * H, 23 * V - V / 4, 45 * H, 25 * V - V / 4, kButton);
    add(tree, &lower, kRecordButton, 45 * H, 23 * V - V / 4, 49 * H, 25 * V - V / 4, kButton);
    add(tree, &lower, kDropButton, 39 * H, 25 * V + V / 8, 47 * H, 25 * V + V / 8 + 3 * V / 2, kButton);
    add(tree, &lower, kLeftLocatorField, 22 * H, 21 * V + V / 4, 35 * H, 22 * V + V / 4, kFramedGrey);
    add(tree, &lower, kRightLocatorField, 22 * H, 23 * V + V / 4, 35 * H, 24 * V + V / 4, kFramedGrey);
    ScreenField& clock = add(tree, &lower, kClockField, 14 * H, 21 * V + V / 4, 21 * H, 22 * V + V / 4, kFramedGrey);
    // The clock is built even when hidden, so the record count and order stay the same either way.
    clock.hidden = showClock ? 0 : 1;
    add(tree, &lower, kMidiThruField, 66 * H, 23 * V + V / 4, 73 * H, 24 * V + V / 4, kFramedGrey);
    // The group is the parent of the numerator, denominator and groove fields, which lie inside
    // its rectangle.
    ScreenField& signature = add(tree, &lower, kSignatureGroup, 51 * H, 23 * V + V / 4, 64 * H, 24 * V + V / 4, kFramedGrey);
    add(tree, &signature, kNumeratorField, 52 * H + H / 2, 23 * V + V / 4, 55 * H, 24 * V + V / 4, kGreyEnlarged);
    add(tree, &signature, kDenominatorField, 55 * H + H / 2, 23 * V + V / 4, 58 * H, 24 * V + V / 4, kGreyEnlarged);
    add(tree, &signature, kGrooveField, 60 * H, 23 * V + V / 4, 62 * H + H / 2, 24 * V + V / 4, kGreyEnlarged);

    ScreenField& upper = add(tree, &root, kUpperFrame, 2 * H - V / 4, 2 * V - V / 4, 76 * H + V / 4, 19 * V + V / 4, kUpperFrameLook);
    ScreenField& arrangement = add(tree, &upper, kArrangementPanel, 2 * H, 2 * V, 25 * H, 19 * V, kFramedGrey);
    add(tree, &arrangement, kModeButton, 6 * H, 2 * V, 19 * H, 3 * V, kButtonWidened);
    add(tree, &arrangement, kSongMuteStrip, 23 * H, 3 * V, 25 * H, 19 * V, kFramedGrey);
    add(tree, &arrangement, kParallelMuteButton, 23 * H, 2 * V, 25 * H, 3 * V, kButtonWidened);
    ScreenField& list = add(tree, &arrangement, kArrangementList, 2 * H, 2 * V, 22 * H, 18 * V + V / 2, kFramedGrey);
    add(tree, &list, kEntryBarColumn, 2 * H, 4 * V, 7 * H, 13 * V, kPlain);
    add(tree, &list, kEntryPatternColumn, 7 * H + H / 4, 4 * V, 10 * H, 13 * V, kPlain);
    add(tree, &list, kEntryNameColumn, 10 * H, 4 * V, 22 * H, 13 * V, kPlain);
    add(tree, &list, kPositionLengthField, 2 * H, 14 * V, 15 * H, 15 * V, kFramedGrey);
    add(tree, &list, kPreStartField, 2 * H, 17 * V, 15 * H, 18 * V, kFramedGrey);
    add(tree, &list, kEntryTransposeField, 17 * H, 14 * V, 21 * H, 15 * V, kFramedGrey);
    // These buttons reach H/2 beyond their cells on every side; with H = 8 insert spans 126..150,
    // three cells wide.
    const int buttonTop = 17 * V + V / 8 - H / 2, buttonBottom = 18 * V + V / 8 + H / 2;
    add(tree, &list, kInsertEntryButton, 16 * H + H / 4 - H / 2, buttonTop, 18 * H + H / 4 + H / 2, buttonBottom, kButton);
    add(tree, &list, kDeleteEntryButton, 19 * H + H / 4 - H / 2, buttonTop, 21 * H + H / 4 + H / 2, buttonBottom, kButton);
    // The next and previous arrows sit one row above insert and delete, at the same columns.
    const int arrowTop = 15 * V + V / 2 + V / 8 - H / 2, arrowBottom = 16 * V + V / 2 + V / 8 + H / 2;
    add(tree, &list, kNextEntryButton, 16 * H + H / 4 - H / 2, arrowTop, 18 * H + H / 4 + H / 2, arrowBottom, kButton);
    add(tree, &list, kPreviousEntryButton, 19 * H + H / 4 - H / 2, arrowTop, 21 * H + H / 4 + H / 2, arrowBottom, kButton);

    ScreenField& tracks = add(tree, &upper, kTrackList, 26 * H, 2 * V, 76 * H, 19 * V, kFramedGrey);
    // The pattern number field sits right of the name field, both in the track list's top row.
    add(tree, &tracks, kPatternNumberField, 49 * H + H / 2, 2 * V, 51 * H + H / 2, 3 * V, kGreyEnlarged);
    add(tree, &tracks, kPatternNameField, 37 * H, 2 * V, 49 * H + H / 2, 3 * V, kGreyEnlarged);
}

void mainButtonPlaces(const LayoutUnits& units, bool showClock, ButtonPlace places[kMainButtonCount]) {
    const int H = units.H, V = units.V;
    // With V = 16 a button is 21 pixels high.
    const int height = 5 * V / 4 + 1;
    const int bottomRow = 25 * V + V / 4;
    // With the clock shown, Undo and Mixer move to 4H and end at 13H + 1, left of the clock field
    // at 14H; otherwise they would reach 17H + 1.
    const int undoX = showClock ? 4 * H : 8 * H;
    const ButtonPlace table[kMainButtonCount] = {
        {kUndoButton, "Undo", undoX, 21 * V + V / 4 - 2, 9 * H + 1, height},
        {kMixerButton, "Mixer", undoX, 23 * V + V / 4 - 2, 9 * H + 1, height},
        {kEventButton, "Event", 5 * H, bottomRow, 7 * H + 1, height},
        {kGridButton, "Grid", 13 * H, bottomRow, 7 * H + 1, height},
        {kCycleButton, "Cycle", 21 * H, bottomRow, 7 * H + 1, height},
        {kPunchButton, "Punch", 29 * H, bottomRow, 7 * H + 1, height},
        {kSoloButton, "Solo", 50 * H, bottomRow, 7 * H + 1, height},
        {kTempoTrackButton, "Tempo T", 66 * H, bottomRow, 8 * H + 1, height},
        {kSignTrackButton, "Sign T", 58 * H, bottomRow, 7 * H + 1, height},
    };
    // Copied in table order, not in id order.
    for (int i = 0; i < kMainButtonCount; ++i) places[i] = table[i];
}
