/*
 * Checks the helpers that give dialog value fields their text and their click steps: controller
 * labels, plain numbers, and bar/beat/unit/tick positions and lengths. Each step call gets a fresh
 * ClickState, whose lastSingleButton decides the direction of a both-buttons click. The position
 * cases run on a SignatureChainTest fixture, so step sizes and text follow whatever signature
 * useSignatures puts in force at the tick concerned.
 */
#include "dialogs/value_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "song/name_tables.h"

namespace {

// Unnamed numbers are right-aligned to three places after " Control ", so 3 gives " Control   3"
// and 45 gives " Control  45", twelve characters each. The -1 case means no controller, and the
// loop checks all 128 numbers, a null from controllerName marking an unnamed one.
TEST(ControllerText, NoneNamedAndNumbered) {
    EXPECT_EQ(controllerText(-1), " Control -- ");
    EXPECT_EQ(controllerText(7), std::string(controllerName(7)));
    EXPECT_EQ(controllerText(3), " Control   3");
    EXPECT_EQ(controllerText(127).size(), 12u);
    for (int number = 0; number < 128; ++number) {
        const char* name = controllerName(number);
        EXPECT_EQ(controllerText(number), name ? std::string(name) : " Control " + std::string(
            number < 10 ? "  " : number < 100 ? " " : "") + std::to_string(number)) << number;
    }
}

TEST(NumberField, StepsClampsAndShows) {
    const struct {
        const char* name;
        int32_t value, low, high;
        int code;
        bool fromOne;
        int32_t expected;
        const char* shown;
    } cases[] = {
        {"track at 23 stays 23, shown 24", 23, 0, 23, kLeftButton, true, 23, " 24"},
        {"track 0 shown as 1 going down", 0, 0, 23, kRightButton, true, 0, " 1"},
        {"pattern up", 4, 0, 16, kLeftButton, true, 5, " 6"},
        {"plain number", -3, -64, 63, kRightButton, false, -4, " -4"},
        {"both buttons after an increase", 120, 0, 127, kBothButtons, false, 127, " 127"},
    };
    for (const auto& c : cases) {
        ClickState click{};
        // The left button steps up and the right steps down, clamped to low and high. With both
        // buttons, the last single button sets the direction: it is left here, so 120 stops at
        // 127. With fromOne the text shows value + 1, and every text starts with a space.
        click.lastSingleButton = kLeftButton;
        const int32_t value = stepNumber(click, c.code, c.value, c.low, c.high);
        EXPECT_EQ(value, c.expected) << c.name;
        EXPECT_EQ(numberText(value, c.fromOne), c.shown) << c.name;
    }
}

// Without the flag, 6144 is only the display base. With it, the display base is 0 and 6144 becomes
// a value offset instead.
TEST(PositionOffsets, SongPositionsMoveTheOffsetFromDisplayToValue) {
    EXPECT_EQ(positionOffsets(6144, false).displayBase, 6144);
    EXPECT_EQ(positionOffsets(6144, false).valueOffset, 0);
    EXPECT_EQ(positionOffsets(6144, true).displayBase, 0);
    EXPECT_EQ(positionOffsets(6144, true).valueOffset, 6144);
}

}  // namespace

#include "tests/dialogs/signature_chain.h"

namespace {

// With no unit part in simple display, the tick part reaches back six cells, to 152.
TEST(PositionPartAt, DistanceFromTheRightEdgeInCells) {
    const struct {
        int x;
        bool simple;
        PositionPart expected;
    } cases[] = {
        // Right edge 200, cells of 8 pixels: ticks past 176, units past 152, beats past 128.
        {199, false, PositionPart::tick}, {177, false, PositionPart::tick}, {176, false, PositionPart::unit},
        {153, false, PositionPart::unit}, {152, false, PositionPart::beat}, {129, false, PositionPart::beat},
        {128, false, PositionPart::bar},  {10, false, PositionPart::bar},
        {153, true, PositionPart::tick},  {152, true, PositionPart::beat},  {128, true, PositionPart::bar},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(positionPartAt(c.x, 200, 8, c.simple), c.expected) << c.x << (c.simple ? " simple" : "");
    }
}

// Two bars of 4/4 from bar 1, then 3/4 from tick 4608.
struct LengthField : SignatureChainTest {
    void SetUp() override {
        SignatureChainTest::SetUp();
        useSignatures({{3072, {4, 4}}, {4608, {3, 4}}});
    }
};

// From these cases, a 4/4 bar is 768 ticks, a 3/4 bar 576, a 4/4 beat 192 and a unit 48. A bar
// step uses the signature at reference + length: 3072 + 1536 = 4608 is the 3/4 line, so 1536 rises
// by 576 to 2112. Results clamp to 0 and kLastTick.
TEST_F(LengthField, StepsInTheSignatureAtTheLengthsEnd) {
    const struct {
        const char* name;
        int32_t value;
        uint32_t reference;
        PositionPart part;
        int code;
        int32_t expected;
    } cases[] = {
        {"bar up reaching the 3/4 bars", 1536, 3072, PositionPart::bar, kLeftButton, 2112},
        {"bar down from inside 3/4", 2112, 3072, PositionPart::bar, kRightButton, 1536},
        {"bar up still in 4/4", 0, 3072, PositionPart::bar, kLeftButton, 768},
        {"a later reference starts in 3/4", 0, 4608, PositionPart::bar, kLeftButton, 576},
        {"beat", 100, 3072, PositionPart::beat, kLeftButton, 292},
        {"unit of the groove step", 100, 3072, PositionPart::unit, kRightButton, 52},
        {"never below 0", 10, 3072, PositionPart::beat, kRightButton, 0},
        {"never past the last position", int32_t(kLastTick) - 5, 0, PositionPart::bar, kLeftButton,
         int32_t(kLastTick)},
    };
    for (const auto& c : cases) {
        ClickState click{};
        EXPECT_EQ(stepLengthField(state, settings, click, c.code, c.part, c.value, c.reference), c.expected)
            << c.name;
    }
}

TEST_F(LengthField, BothButtonsStepTenPartsInTheLastDirection) {
    ClickState click{};
    click.lastSingleButton = kRightButton;
    EXPECT_EQ(stepLengthField(state, settings, click, kBothButtons, PositionPart::tick, 50, 3072), 40);
}

// Every part counts from zero and is right-aligned. For example, 1778 is two 768-tick bars, one
// 192-tick beat, one 48-tick unit and 2 ticks. Simple display folds the unit into 50 ticks.
TEST_F(LengthField, TextCountsFromZeroInTheSignaturesFromTheReference) {
    const struct {
        int32_t length;
        uint32_t reference;
        bool simple;
        const char* expected;
    } cases[] = {
        {0, 3072, false, "   0  0  0  0"},
        {2112, 3072, false, "   3  0  0  0"},        // two 4/4 bars and one 3/4 bar
        {1536 + 192 + 50, 3072, false, "   2  1  1  2"},
        {1536 + 192 + 50, 3072, true, "   2  1   50 "},
        {768, 4608, false, "   1  1  0  0"},         // 3/4 from the reference on
    };
    for (const auto& c : cases) {
        settings.simpleBarDisplay = c.simple;
        EXPECT_EQ(lengthText(state, settings, c.length, c.reference), c.expected) << c.length;
    }
}

TEST_F(LengthField, PositionFieldStepsWhereItIsShown) {
    ClickState click{};
    // Shown two bars later, the stored 3072 lies on the 3/4 bar line: a bar up is 576 ticks.
    EXPECT_EQ(stepPositionField(state, settings, click, kLeftButton, PositionPart::bar, 3072, 1536, 0, int32_t(kLastTick)),
              3648);
    EXPECT_EQ(stepPositionField(state, settings, click, kLeftButton, PositionPart::bar, 3072, 0, 0, int32_t(kLastTick)),
              3840);
    // Limits of a field with a value offset.
    EXPECT_EQ(stepPositionField(state, settings, click, kRightButton, PositionPart::bar, 6200, 0, 6144, 6144 + int32_t(kLastTick)),
              6144);
}

}  // namespace
