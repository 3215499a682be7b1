// How far and how often a drag held beyond the grid's note area scrolls the window and the
// pitch range.
#include <gtest/gtest.h>

#include "editors/grid/grid_scroll.h"
#include "song/conductor_chains.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr LayoutUnits kUnits{8, 16, 7, 16};

TEST(GridScroll, TimeStepPerZoomAndDenominator) {
    struct {
        int zoom, groove, denominator;
        uint32_t expected;
    } cases[] = {
        {1, 48, 4, 48},    // fine zooms step by the groove
        {6, 32, 4, 32},
        {8, 48, 4, 192},   // a quarter of 96ths times the zoom
        {12, 48, 4, 192},  // 12 counts as 8
        {24, 48, 4, 384},  // 24 counts as 16
        {32, 48, 4, 768},
        {16, 48, 8, 192},  // eighths halve it
        {32, 48, 2, 1536},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scrollTimeStep(c.zoom, c.groove, c.denominator), c.expected) << "zoom " << c.zoom << " /" << c.denominator;
    }
}

TEST(GridScroll, ThePauseShortensWithTheDistanceDownToFiftyMs) {
    EXPECT_EQ(scrollPauseMs(0), 330u);
    EXPECT_EQ(scrollPauseMs(70), 99u);
    EXPECT_EQ(scrollPauseMs(168), 50u);
    EXPECT_EQ(scrollPauseMs(5000), 50u);
}

class GridScrollAtEdge : public ::testing::Test {
protected:
    ChainFixture fixture;
    GridState grid;
    GridGeometry g{};

    void SetUp() override {
        makeConductorChains(fixture.state);
        grid.zoom = 4;
        grid.lowestPitch = 48;
        grid.windowStart = 3072;
        g = gridGeometry(kUnits, grid);
    }
    bool scroll(EdgeScroller& scroller, Point at, uint32_t nowMs) {
        return scrollAtEdge(scroller, fixture.state, grid, g, 48, at, nowMs);
    }
    Point inside() const { return {g.left + 10, g.noteTop + 10}; }
};

TEST_F(GridScrollAtEdge, InsideTheNoteAreaNothingMoves) {
    EdgeScroller scroller;
    EXPECT_FALSE(scroll(scroller, inside(), 1000));
    EXPECT_FALSE(scroll(scroller, {g.left, g.noteTop}, 1000));
    EXPECT_FALSE(scroll(scroller, {g.laneLeft - 1, g.noteBottom - 1}, 1000));
    EXPECT_EQ(grid.windowStart, 3072u);
    EXPECT_EQ(grid.lowestPitch, 48);
}

TEST_F(GridScrollAtEdge, BelowAndAboveMoveByStepsPerLineOfDistanceAndWaitBetween) {
    EdgeScroller scroller;
    // Two and a half lines below: three groove steps at once.
    const int below = g.noteBottom - 1 + 2 * g.V + g.V / 2;
    EXPECT_TRUE(scroll(scroller, {inside().x, below}, 1000));
    EXPECT_EQ(grid.windowStart, 3072u + 3 * 48);
    // Not before the pause for that distance is over.
    const uint32_t pause = scrollPauseMs(2 * g.V + g.V / 2);
    EXPECT_FALSE(scroll(scroller, {inside().x, below}, 1000 + pause - 1));
    EXPECT_TRUE(scroll(scroller, {inside().x, below}, 1000 + pause));
    EXPECT_EQ(grid.windowStart, 3072u + 6 * 48);
    // One pixel above: one step back.
    EXPECT_TRUE(scroll(scroller, {inside().x, g.noteTop - 1}, 5000));
    EXPECT_EQ(grid.windowStart, 3072u + 5 * 48);
}

TEST_F(GridScrollAtEdge, TheWindowStaysWithinTheSong) {
    EdgeScroller scroller;
    grid.windowStart = 30;
    EXPECT_TRUE(scroll(scroller, {inside().x, g.noteTop - 5 * g.V}, 1000));
    EXPECT_EQ(grid.windowStart, 0u);
    EXPECT_FALSE(scroll(scroller, {inside().x, g.noteTop - 5 * g.V}, 9000)) << "nothing left to scroll";
    grid.windowStart = kLastTick - 10;
    EXPECT_TRUE(scroll(scroller, {inside().x, g.noteBottom + 5 * g.V}, 20000));
    EXPECT_EQ(grid.windowStart, kLastTick);
}

TEST_F(GridScrollAtEdge, LeftAndRightMoveThePitchRangeWithinItsLimits) {
    EdgeScroller scroller;
    // Two key widths of H left of the area: three semitones down.
    EXPECT_TRUE(scroll(scroller, {g.left - 2 * g.H - 1, inside().y}, 1000));
    EXPECT_EQ(grid.lowestPitch, 45);
    EXPECT_FALSE(scroll(scroller, {g.left - 2 * g.H - 1, inside().y}, 1000 + scrollPauseMs(40 * 3) - 1));
    grid.lowestPitch = 1;
    EXPECT_TRUE(scroll(scroller, {g.left - 10 * g.H, inside().y}, 2000));
    EXPECT_EQ(grid.lowestPitch, 0);
    // Rightwards one semitone per H, never past the highest range.
    EXPECT_TRUE(scroll(scroller, {g.laneLeft, inside().y}, 3000));
    EXPECT_EQ(grid.lowestPitch, 1);
    EXPECT_FALSE(scroll(scroller, {g.laneLeft, inside().y}, 3000 + scrollPauseMs(2) - 1)) << "rightwards waits longer";
    grid.lowestPitch = 128 - g.visiblePitches;
    EXPECT_FALSE(scroll(scroller, {g.laneLeft + 50, inside().y}, 9000));
    EXPECT_EQ(grid.lowestPitch, 128 - g.visiblePitches);
    EXPECT_EQ(grid.windowStart, 3072u) << "sideways never moves the window";
}

}  // namespace
