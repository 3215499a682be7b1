/*
 * Checks the main window's field tree as built for the 640*480 units: the rectangles of framed
 * fields, which field a point hits, the clock field's hidden flag and how a value spreads through
 * a subtree. It also checks where the main buttons go when the clock is shown, and the helpers
 * that centre a box or a dialog and load dialog templates per zoom level. The fixture builds the
 * tree once per test in SetUp with the clock hidden, and rectOf finds a field by its number.
 */
#include <gtest/gtest.h>

#include "drawing/drawing_helpers.h"
#include "drawing/main_layout.h"
#include "platform/ui/dialog.h"

namespace {

// The usual system font at 640*480: H = 8, V = 16.
constexpr LayoutUnits kUnits640{8, 16, 7, 16};

class MainLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { buildMainTree(tree, kUnits640, false); }
    // A missing number records a failure but does not stop the test; the zeroed rect is returned,
    // so each later edge comparison fails too, labelled with the number.
    Rect rectOf(int number) {
        Rect rect{};
        EXPECT_TRUE(findFieldRect(tree.root(), number, rect)) << number;
        return rect;
    }
    MainTree tree{};
};

TEST_F(MainLayoutTest, FramedFieldsAtSixFortyByFourEighty) {
    struct { int number; Rect expected; } cases[] = {
        {kLowerPanel, {23, 323, 601, 433}},
        {kSongPositionField, {407, 339, 513, 357}},
        {kUpperFrame, {10, 26, 614, 310}},
        {kNumeratorField, {419, 371, 441, 389}},
        {kModeButton, {47, 31, 153, 48}},
        {kInsertEntryButton, {126, 270, 150, 294}},
    };
    // Each edge is compared on its own, so a failure names the field and shows which side differs.
    for (const auto& c : cases) {
        Rect rect = rectOf(c.number);
        EXPECT_EQ(rect.left, c.expected.left) << c.number;
        EXPECT_EQ(rect.top, c.expected.top) << c.number;
        EXPECT_EQ(rect.right, c.expected.right) << c.number;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.number;
    }
}

TEST_F(MainLayoutTest, HitTestTakesTheDeepestFieldAndLeavesEdgesToTheNeighbour) {
    struct { int x, y, number; } cases[] = {
        {407, 339, kSongPositionField},  // left and top edges belong to the field
        {513, 345, kLowerPanel},         // its right edge belongs to the panel
        {450, 357, kLowerPanel},         // its bottom edge too
        {425, 380, kNumeratorField},     // child of the signature group
        {5, 5, kRootField},              // on no panel: the root, which does nothing
        {-32001, 0, -1},                 // outside even the root
    };
    // The last case shows that a point outside even the root hits nothing, which fieldNumber
    // reports as -1.
    for (const auto& c : cases) EXPECT_EQ(fieldNumber(hitTest(tree.root(), c.x, c.y)), c.number) << c.x << "," << c.y;
}

TEST_F(MainLayoutTest, ClockFieldHiddenUnlessShown) {
    EXPECT_TRUE(findField(tree.array(), kClockField).hidden);
    // The same tree is rebuilt in place with the clock shown; only the clock's hidden flag is
    // expected to change.
    buildMainTree(tree, kUnits640, true);
    EXPECT_FALSE(findField(tree.array(), kClockField).hidden);
    // Hidden fields are still hit.
    EXPECT_EQ(fieldNumber(hitTest(tree.root(), 14 * 8 + 2, 21 * 16 + 8)), kClockField);
}

TEST_F(MainLayoutTest, SubtreeValueReachesEveryDescendantOnly) {
    setSubtreeValue(&findField(tree.array(), kSignatureGroup), 0);
    // The group is cleared first, then the call on its first child must reach the numerator and
    // groove fields below it while the group itself and the tempo field stay at 0.
    setSubtreeValue(findField(tree.array(), kSignatureGroup).firstChild, 7);
    EXPECT_EQ(findField(tree.array(), kNumeratorField).value, 7);
    EXPECT_EQ(findField(tree.array(), kGrooveField).value, 7);
    EXPECT_EQ(findField(tree.array(), kSignatureGroup).value, 0);
    EXPECT_EQ(findField(tree.array(), kTempoField).value, 0);
}

TEST(MainButtons, ClockMovesUndoAndMixerFourCellsLeft) {
    ButtonPlace hidden[kMainButtonCount], shown[kMainButtonCount];
    mainButtonPlaces(kUnits640, false, hidden);
    mainButtonPlaces(kUnits640, true, shown);
    for (int i = 0; i < kMainButtonCount; ++i) {
        bool moves = hidden[i].id == kUndoButton || hidden[i].id == kMixerButton;
        // The expected shift is four cells of H = 8, so 32 pixels; every button's height is 5 * 16
        // / 4 + 1 = 21 whether or not the clock is shown.
        EXPECT_EQ(hidden[i].x - shown[i].x, moves ? 32 : 0) << hidden[i].text;
        EXPECT_EQ(hidden[i].height, 5 * 16 / 4 + 1);
    }
}

TEST(DrawingHelpers, CentringBoxesAndDialogs) {
    // A 24 by 24 box in a 40 by 40 rect is inset by (40 - 24) / 2 = 8 on each side: left 108, top
    // 58, right 132, bottom 82.
    Rect box = centredBox({100, 50, 140, 90}, 24, 24);
    EXPECT_EQ(box.left, 108);
    EXPECT_EQ(box.top, 58);
    EXPECT_EQ(box.right, 132);
    EXPECT_EQ(box.bottom, 82);
    // The window is 640 wide and 480 tall, so x = 100 + (640 - 200) / 2 = 320 and y = 100 + (480 -
    // 100) / 2 = 290.
    Point over = centredPosition({100, 100, 740, 580}, 200, 100);
    EXPECT_EQ(over.x, 320);
    EXPECT_EQ(over.y, 290);
    Point tall = centredPosition({100, 100, 740, 580}, 200, 900);
    EXPECT_EQ(tall.y, 0) << "a dialog taller than the main window goes to the top";
}

TEST(DrawingHelpers, TemplatesTakeTheFontSizeOfTheZoomLevel) {
    const int sizes[] = {10, 12, 15, 16, 19, 24};
    // Levels 0 to 5 each expect their own point size from sizes; the template must load at every
    // level.
    for (int level = 0; level < 6; ++level) {
        DialogTemplate patched{};
        ASSERT_TRUE(loadDialogTemplate("ABOUTBOX", level, patched));
        EXPECT_EQ(patched.pointSize, sizes[level]);
    }
    DialogTemplate none{};
    // An unknown template name returns false rather than a template.
    EXPECT_FALSE(loadDialogTemplate("NO_SUCH_BOX", 2, none));
}

}  // namespace
