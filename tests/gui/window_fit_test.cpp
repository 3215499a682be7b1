// A resized main window shows the largest zoom level that fits it, up to the one chosen in
// "Zoom Program", with the panels in the middle of it.
#include <gtest/gtest.h>

#include <QTest>

#include "app/shell_state.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "tests/gui/program_window_fixture.h"

namespace {

// What the panels need at each level, worked by hand from the layout: the upper frame's
// right edge at 76H + V/4 + 2, the lower panel's bottom at 27V + 1, one more pixel each,
// with H = 8 + extra width and V = 16 + extra height of the level (the 14-pixel font).
constexpr Size kNeeded[kZoomLevels] = {{615, 434}, {768, 542}, {997, 704}, {1074, 785}, {1227, 920}, {1533, 1082}};

int largestFitting(int chosen, Size room) {
    for (int level = chosen; level > 0; --level) {
        if (kNeeded[level].width <= room.width && kNeeded[level].height <= room.height) return level;
    }
    return 0;
}

class WindowFitTest : public ProgramWindowFixture {
protected:
    // Resizes the window, waits until the room beside the menu bar and the scroll bar has
    // followed, and lets the window handle the change.
    bool resizeTo(int width, int height) {
        moveWindow(window, 0, 0, width, height);
        const bool followed = QTest::qWaitFor([&] {
            const Size room = clientArea(window);
            return room.width > width - 30 && room.width <= width && room.height > height - 60 && room.height < height;
        }, 3000);
        QTest::qWait(50);
        return followed;
    }
};

TEST_F(WindowFitTest, TheLargestLevelThatFitsIsShownInTheMiddle) {
    const struct {
        int chosen;
        int width;
        int height;
        int level;  // with a menu bar and a scroll bar under 30 pixels each
    } cases[] = {
        {5, 1000, 750, 1},   // 1024*768 is a little too wide
        {5, 1100, 790, 2},   // 1152*864 is a little too high
        {5, 1700, 1300, 5},
        {5, 600, 400, 0},    // nothing fits: the smallest, from the top left
        {1, 1700, 1300, 1},  // the chosen level is the upper limit
        {5, 1000, 750, 1},   // and back down again
    };
    for (const auto& c : cases) {
        sendMessage(window, Message::Command, kFirstZoomCommand + c.chosen);
        ASSERT_EQ(programValues().zoomLevel, c.chosen);
        ASSERT_TRUE(resizeTo(c.width, c.height)) << c.width << "x" << c.height;
        EXPECT_EQ(shell().shownZoomLevel, c.level) << c.width << "x" << c.height;
        EXPECT_EQ(shell().shownZoomLevel, largestFitting(c.chosen, clientArea(window))) << "the largest that fits";
        EXPECT_EQ(programValues().zoomLevel, c.chosen) << "the choice stays";
        EXPECT_EQ(homeView().panels.units.H, 8 + kZoomRows[c.level].extraWidth);
        EXPECT_EQ(homeView().panels.units.V, 16 + kZoomRows[c.level].extraHeight);

        // Nothing of the panels is cut off where they fit, and they sit in the middle.
        const Size room = clientArea(window);
        const QRect area = client()->geometry();
        Rect lower{}, upper{};
        ASSERT_TRUE(findFieldRect(homeView().panels.tree.root(), kLowerPanel, lower));
        ASSERT_TRUE(findFieldRect(homeView().panels.tree.root(), kUpperFrame, upper));
        if (c.level > 0 || (room.width >= kNeeded[0].width && room.height >= kNeeded[0].height)) {
            EXPECT_LE(std::max(lower.right, upper.right), area.width()) << c.width << "x" << c.height;
            EXPECT_LE(lower.bottom, area.height()) << c.width << "x" << c.height;
            EXPECT_LE(area.right() + 1, room.width);
            EXPECT_LE(area.bottom() + 1, room.height);
            EXPECT_LE(std::abs(area.left() - (room.width - area.right() - 1)), 1) << "centred across";
            EXPECT_LE(std::abs(area.top() - (room.height - area.bottom() - 1)), 1) << "centred down";
        } else {
            EXPECT_EQ(area.topLeft(), QPoint(0, 0));
        }
    }
}

// The panels follow the level: a click on the tempo field at its new place changes the tempo.
TEST_F(WindowFitTest, ClicksFindTheFieldsOfTheLevelShown) {
    doubleClicksOff();
    sendMessage(window, Message::Command, kFirstZoomCommand + 5);
    ASSERT_TRUE(resizeTo(1000, 750));
    ASSERT_EQ(shell().shownZoomLevel, 1);
    const int before = programValues().timebase.tempoHundredths;
    const Rect tempo = rectOf(kTempoField);
    click(QPoint(tempo.left + 3, (tempo.top + tempo.bottom) / 2), 1);
    EXPECT_EQ(programValues().timebase.tempoHundredths, before + 100);
    saveScreenshot(client()->window(), "window_fitted_1000x750.png");
}

}  // namespace
