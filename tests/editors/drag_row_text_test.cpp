// The current-event line while notes are dragged in the grid.
#include <gtest/gtest.h>

#include <string>

#include "editors/event_list/event_row.h"
#include "song/conductor_chains.h"
#include "tests/support/chain_fixture.h"

namespace {

class DragRowText : public ::testing::Test {
protected:
    ChainFixture fixture;
    TimebaseSettings settings;

    void SetUp() override {
        makeConductorChains(fixture.state);
        settings.grooveStep = 48;
    }
    std::string position(uint32_t t) {
        std::string text = positionText(fixture.state, settings, t);
        text.resize(14, ' ');
        return text;
    }
};

TEST_F(DragRowText, MoveAndCopyShowTheSignedDeltaAsALengthAndTheTransposition) {
    struct {
        uint32_t newStart;
        int32_t timeDelta;
        int pitchDelta;
        bool copy;
        const char* rest;  // from column 14 on
    } cases[] = {
        // A bar and a groove unit later, seven up.
        {kBarOne + 816, 816, 7, false, "  Move  +   1  0  1  0 Transp +7      "},
        // Copied one unit earlier, an octave down.
        {kBarOne, -48, -12, true, "  Copy  -         1  0 Transp -12     "},
        {kBarOne, 0, 0, false, "  Move  +            0 Transp +0      "},
        // Two beats and five ticks later, a hundred and twenty up.
        {kBarOne + 389, 389, 120, false, "  Move  +      2  0  5 Transp +120    "},
    };
    for (const auto& c : cases) {
        const std::string row = moveRowText(fixture.state, settings, c.newStart, 0, c.timeDelta, c.pitchDelta, c.copy);
        EXPECT_EQ(row, position(c.newStart) + c.rest) << c.rest;
    }
}

TEST_F(DragRowText, TheShownPositionCarriesTheSongModeOffset) {
    const std::string row = moveRowText(fixture.state, settings, kBarOne, 4 * 768, 0, 0, false);
    EXPECT_EQ(row.substr(0, 14), position(kBarOne + 4 * 768));
}

TEST_F(DragRowText, LengthShowsTheNoteStartAndTheNewLength) {
    const std::string row = lengthRowText(fixture.state, settings, kBarOne + 192, 0, 95);
    EXPECT_EQ(row, position(kBarOne + 192) + "New Note Length                1 47   ");
    EXPECT_EQ(row.size(), size_t(kEventRowLength));
}

}  // namespace
