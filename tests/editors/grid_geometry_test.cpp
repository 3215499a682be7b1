// Where the grid's parts lie for fixed layout units, and how pitches and ticks map to pixels.
#include <gtest/gtest.h>

#include "editors/grid/grid_geometry.h"
#include "song/conductor_chains.h"
#include "tests/support/chain_fixture.h"

namespace {

// H = 7, V = 16: L = 21, T = 48, the note area from y 96 to 304, the grid 364 wide.
constexpr LayoutUnits kUnits{7, 16, 7, 16};

TEST(GridGeometry, KeyWidthIsTheSettingInEighthsOfHRoundedUpToEven) {
    const struct {
        int setting, keyWidth;
    } cases[] = {
        {4, 4},    // 3.5 -> 4
        {6, 6},    // 5.25 -> 6
        {8, 8},    // 7 -> 8, odd
        {12, 12},  // 10.5 -> 11 -> 12
        {16, 14},  // 14
        {24, 22},  // 21 -> 22
        {32, 28},
    };
    for (const auto& c : cases) {
        GridState grid;
        grid.keyWidthSetting = c.setting;
        EXPECT_EQ(gridGeometry(kUnits, grid).keyWidth, c.keyWidth) << c.setting;
    }
}

TEST(GridGeometry, RegionsAndTheMappingOfPitchesAndTicks) {
    GridState grid;
    grid.zoom = 4;
    grid.keyWidthSetting = 8;
    grid.lowestPitch = 60;
    grid.windowStart = 3072;
    const GridGeometry g = gridGeometry(kUnits, grid);
    EXPECT_EQ(g.left, 21);
    EXPECT_EQ(g.noteTop, 96);
    EXPECT_EQ(g.noteBottom, 304);
    EXPECT_EQ(g.noteAreaWidth, 273);  // three quarters of 364 at first
    EXPECT_EQ(g.visiblePitches, 34);  // 273 / 8
    EXPECT_EQ(g.laneLeft, 294);
    EXPECT_EQ(g.laneRight, 385);
    EXPECT_EQ(pitchAtX(g, grid, 21), 60);
    EXPECT_EQ(pitchAtX(g, grid, 28), 60);
    EXPECT_EQ(pitchAtX(g, grid, 29), 61);
    EXPECT_EQ(noteLeftX(g, grid, 62), 38);
    EXPECT_EQ(tickAtY(g, grid, 96), 3072);
    EXPECT_EQ(tickAtY(g, grid, 106), 3112);
    EXPECT_EQ(yOfTick(g, grid, 3112), 106);
    // Thirteen lines of 16 pixels, four ticks each; at zoom 32 eight times as many.
    EXPECT_EQ(windowEnd(g, grid), 3072u + 832);
    grid.zoom = 32;
    EXPECT_EQ(windowEnd(g, grid), 3072u + 6656);
}

TEST(GridGeometry, TheRangeAndTheNoteAreaAreKeptInBounds) {
    GridState grid;
    grid.keyWidthSetting = 8;
    grid.lowestPitch = 100;  // 100 + 34 keys would pass 127: an octave down at a time
    grid.noteAreaWidth = 100;
    GridGeometry g = gridGeometry(kUnits, grid);
    EXPECT_EQ(grid.noteAreaWidth, 182);  // at least half the grid
    EXPECT_EQ(grid.lowestPitch, 100);    // 22 keys fit from 100
    grid.noteAreaWidth = 1000;
    g = gridGeometry(kUnits, grid);
    EXPECT_EQ(grid.noteAreaWidth, 364);
    EXPECT_EQ(g.visiblePitches, 45);
    EXPECT_EQ(grid.lowestPitch, 76);  // 100 -> 88 -> 76: 76 + 45 = 121
}

TEST(GridGeometry, OctaveKeysGoToTheNextCWithinTheRange) {
    GridState grid;
    grid.keyWidthSetting = 8;
    const GridGeometry g = gridGeometry(kUnits, grid);  // 34 keys: the highest lowest pitch is 94
    const struct {
        int from, direction, to;
    } cases[] = {{50, -1, 48}, {48, -1, 36}, {5, -1, 0}, {0, -1, 0}, {50, 1, 60}, {48, 1, 60}, {90, 1, 94}, {94, 1, 94}};
    for (const auto& c : cases) EXPECT_EQ(octaveStep(g, c.from, c.direction), c.to) << c.from << " " << c.direction;
}

TEST(GridGeometry, TheWindowStartsOnABeatAtCoarseZoomsAndExactlyAtFineOnes) {
    ChainFixture fixture;
    makeConductorChains(fixture.state);
    // Two beats and 50 ticks into bar 1 of 4/4.
    const uint32_t position = 3072 + 2 * 192 + 50;
    EXPECT_EQ(gridWindowStart(fixture.state, position, 4), position);
    EXPECT_EQ(gridWindowStart(fixture.state, position, 8), 3072u + 2 * 192);
    EXPECT_EQ(gridWindowStart(fixture.state, position, 32), 3072u + 2 * 192);
}

}  // namespace
