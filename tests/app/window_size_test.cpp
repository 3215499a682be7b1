#include <gtest/gtest.h>

#include "app/file_choice.h"
#include "app/window_size.h"

namespace {

TEST(WindowSize, ZoomLevelFollowsTheScreenWidthUnlessChosen) {
    struct { int chosen; Size screen; int level; } cases[] = {
        {-1, {640, 480}, 0}, {-1, {800, 600}, 1}, {-1, {1024, 768}, 2}, {-1, {1152, 864}, 3},
        {-1, {1280, 1024}, 4}, {-1, {1600, 1200}, 5}, {-1, {1920, 1080}, 0}, {3, {1024, 768}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseZoomLevel(c.chosen, c.screen), c.level) << c.screen.width;
}

TEST(WindowSize, WindowIsPulledBackOntoTheScreen) {
    const Size minimum{112, 27};
    struct { Rect window; Rect expected; } cases[] = {
        {{500, 100, 1024, 768}, {500, 100, 1024, 768}},
        {{790, 590, 1024, 768}, {688, 573, 1024, 768}},  // at most screen size - minimum
        {{-50, -20, 50, 10}, {-4, -4, 112, 27}},         // at least -4, at least the minimum size
    };
    for (const auto& c : cases) {
        Rect placed = keepOnScreen(c.window, {800, 600}, minimum);
        EXPECT_EQ(placed.left, c.expected.left);
        EXPECT_EQ(placed.top, c.expected.top);
        EXPECT_EQ(placed.right, c.expected.right);
        EXPECT_EQ(placed.bottom, c.expected.bottom);
    }
}

TEST(WindowSize, DefaultSizeIsTheZoomScreenCentred) {
    struct { int level; Size screen; Rect expected; } cases[] = {
        {0, {1024, 768}, {192, 144, 640, 480}},
        {2, {1024, 768}, {0, 0, 1024, 768}},
        {2, {800, 600}, {-4, -4, 1024, 768}},
    };
    for (const auto& c : cases) {
        Rect r = defaultWindowRect(c.level, c.screen);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(FileChoice, TitleShowsTheWholeNameWithoutFolder) {
    struct { const char* file; const char* title; } cases[] = {
        {"/home/me/songs/SONG.MID", "Tavelo - SONG.MID"},
        {"UNTITLED.SNG", "Tavelo - UNTITLED.SNG"},
        {"/x/A_very_long_Name.sng", "Tavelo - A_very_long_Name.sng"},
    };
    for (const auto& c : cases) EXPECT_EQ(titleText(c.file), c.title);
}

TEST(FileChoice, RememberedFolderIsTheFolderOfTheFile) {
    std::string folder = "/old";
    rememberFolder(folder, "/home/me/songs/SONG.SNG");
    EXPECT_EQ(folder, "/home/me/songs");
}

}  // namespace

// The largest level whose panels fit the room, never above the one chosen. The sizes the
// panels need are worked by hand for a font of width 7 and height 16: up to the upper frame's
// right edge at 76H + V/4 + 2 and the lower panel's bottom at 27V + 1, one pixel more each.
TEST(WindowSize, TheLargestLevelThatFitsIsChosenUpToTheChosenOne) {
    const FontMetrics font{7, 16, 13, 0};
    const struct {
        int chosen;
        Size room;
        int level;
    } cases[] = {
        {5, {1533, 1082}, 5}, {5, {1532, 1082}, 4}, {5, {1533, 1081}, 4},
        {5, {1227, 920}, 4},  {5, {1074, 785}, 3},  {5, {1074, 784}, 2},
        {5, {997, 704}, 2},   {5, {996, 750}, 1},   {5, {768, 542}, 1},
        {5, {767, 600}, 0},   {5, {300, 200}, 0},   {2, {1920, 1200}, 2},
        {0, {1920, 1200}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittingZoomLevel(c.chosen, c.room, font), c.level) << c.room.width << "x" << c.room.height;
    }
    // Centred: the margins of the left and top edges repeated on the other sides.
    const PanelExtent extent = panelExtent(layoutUnits(font, 0));
    EXPECT_EQ(extent.needed.width, 615);
    EXPECT_EQ(extent.needed.height, 434);
    EXPECT_EQ(extent.centred.width, 615 + 2 * 8 - 16 / 4 - 2);
    EXPECT_EQ(extent.centred.height, 434 + 2 * 16 - 16 / 4 - 2);
}
