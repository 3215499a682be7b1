#include "dialogs/click_rule.h"

#include <gtest/gtest.h>

namespace {

struct ClickRuleTest : ::testing::Test {
    ClickState click{};
    void TearDown() override { increaseButton = kLeftButton; }
};

TEST_F(ClickRuleTest, SingleButtonsStepByOneAndBothFollowTheLastSingleButton) {
    const struct {
        int increase;
        int codes[4];
        int32_t expected[4];
    } cases[] = {
        // Left increases: both buttons repeat the direction of the last single button.
        {kLeftButton, {kLeftButton, kBothButtons, kRightButton, kBothButtons}, {51, 61, 60, 50}},
        // Right increases: the same clicks run the other way.
        {kRightButton, {kLeftButton, kBothButtons, kRightButton, kBothButtons}, {49, 39, 40, 50}},
        // No single button yet: both buttons change nothing; code 0 never does.
        {kLeftButton, {kBothButtons, 0, kLeftButton, 0}, {50, 50, 51, 51}},
        // A setting that names no button (from a damaged file) keeps the left one increasing.
        {7, {kLeftButton, kBothButtons, kRightButton, kBothButtons}, {51, 61, 60, 50}},
    };
    for (const auto& c : cases) {
        increaseButton = c.increase;
        click = ClickState{};
        int32_t value = 50;
        for (int i = 0; i < 4; ++i) {
            value = valueStep(click, value, c.codes[i]);
            EXPECT_EQ(value, c.expected[i]) << "increase " << c.increase << " click " << i;
        }
    }
}

TEST_F(ClickRuleTest, DecreaseThenAddingIncreaseKeepsFallingByTen) {
    // Press right (decrease), then press left as well while right stays down.
    pressButton(click, kRightButton, 0);
    int32_t value = 100;
    uint32_t now = 0;
    std::vector<int32_t> seen;
    for (int tick = 0; tick < 40; ++tick, now += 10) {
        if (tick == 20) pressButton(click, kLeftButton, now);
        const int code = heldButtonCode(click);
        if (repeatDue(click, code, now)) seen.push_back(value = valueStep(click, value, code));
    }
    // Right alone: 1 at the first tick, then every tick after 150 ms (ticks 16..19).
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], 99);
    EXPECT_EQ(seen[1], 98);
    EXPECT_EQ(seen[4], 95);
    // From tick 20 on both buttons are held: ten down per step, the hold still running.
    EXPECT_EQ(seen[5], 85);
    EXPECT_EQ(seen.back(), 95 - 10 * int32_t(seen.size() - 5));
}

TEST_F(ClickRuleTest, HeldButtonStepsAtOnceThenPausesThenStepsEveryTick) {
    // Ticks every 10 ms with an injected clock; the button is held from 1000 to 1300 ms.
    std::vector<uint32_t> stepTimes;
    pressButton(click, kLeftButton, 1000);
    for (uint32_t now = 1000; now <= 1300; now += 10) {
        if (now == 1300) releaseButton(click, kLeftButton);
        if (repeatDue(click, heldButtonCode(click), now)) stepTimes.push_back(now);
    }
    ASSERT_FALSE(stepTimes.empty());
    EXPECT_EQ(stepTimes.front(), 1000u);
    // Nothing until more than 150 ms have passed, then every tick until the release.
    ASSERT_GE(stepTimes.size(), 2u);
    EXPECT_EQ(stepTimes[1], 1160u);
    EXPECT_EQ(stepTimes.back(), 1290u);
    EXPECT_EQ(stepTimes.size(), 1u + (1290 - 1160) / 10 + 1);
}

TEST_F(ClickRuleTest, ReleaseRestartsTheRepeatDelay) {
    EXPECT_TRUE(repeatDue(click, kLeftButton, 0));
    EXPECT_FALSE(repeatDue(click, kLeftButton, 100));
    EXPECT_FALSE(repeatDue(click, 0, 110));
    // A new hold steps at once and waits 150 ms again.
    EXPECT_TRUE(repeatDue(click, kLeftButton, 120));
    EXPECT_FALSE(repeatDue(click, kLeftButton, 270));
    EXPECT_TRUE(repeatDue(click, kLeftButton, 271));
}

TEST_F(ClickRuleTest, DelayedClickWaitsForADoubleClick) {
    const struct {
        const char* name;
        bool releaseBeforeDelay;
        bool alsoRight;
        uint32_t firstActingTick;
        int code;
    } cases[] = {
        {"single click acts 251 ms after the press", true, false, 1251, kLeftButton},
        {"held button acts after the delay as well", false, false, 1251, kLeftButton},
        {"both held act at once", false, true, 1000, kBothButtons},
    };
    for (const auto& c : cases) {
        click = ClickState{};
        pressButton(click, kLeftButton, 1000);
        if (c.alsoRight) pressButton(click, kRightButton, 1000);
        uint32_t acted = 0;
        int code = 0;
        for (uint32_t now = 1000; now < 1400 && acted == 0; ++now) {
            if (c.releaseBeforeDelay && now == 1050) releaseButton(click, kLeftButton);
            code = clickDue(click, now, true);
            if (code) acted = now;
        }
        EXPECT_EQ(acted, c.firstActingTick) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_FALSE(click.leftPressed || click.rightPressed) << c.name;
    }
}

// A press released before any tick saw it (a touchpad tap, a remote desktop) is still a
// click, with or without the wait for a double click.
TEST_F(ClickRuleTest, ReleasedSingleClickActsOnlyOnce) {
    for (bool delay : {true, false}) {
        click = ClickState{};
        pressButton(click, kRightButton, 3);
        releaseButton(click, kRightButton);
        std::vector<int> codes;
        for (uint32_t now = 10; now < 1000; now += 10)
            if (int code = clickDue(click, now, delay)) codes.push_back(code);
        EXPECT_EQ(codes, std::vector<int>{kRightButton}) << delay;
    }
}

TEST_F(ClickRuleTest, WithoutDelayAHoldFollowsTheRepeatRule) {
    pressButton(click, kRightButton, 500);
    std::vector<uint32_t> acted;
    for (uint32_t now = 500; now <= 700; now += 10) {
        if (clickDue(click, now, false) == kRightButton) acted.push_back(now);
    }
    EXPECT_EQ(acted.front(), 500u);
    EXPECT_EQ(acted[1], 660u);
    EXPECT_EQ(acted.back(), 700u);
}

// Released and pressed again between two ticks: the new press is a click of its own and does
// not inherit the old hold's repeat.
TEST_F(ClickRuleTest, WithoutDelayAPressBetweenTwoTicksStartsAFreshClick) {
    pressButton(click, kRightButton, 0);
    for (uint32_t now = 0; now <= 300; now += 10) clickDue(click, now, false);
    releaseButton(click, kRightButton);
    pressButton(click, kLeftButton, 305);
    pressButton(click, kRightButton, 305);
    std::vector<uint32_t> acted;
    for (uint32_t now = 310; now <= 400; now += 10) {
        if (clickDue(click, now, false) == kBothButtons) acted.push_back(now);
    }
    EXPECT_EQ(acted, std::vector<uint32_t>{310});
}

TEST_F(ClickRuleTest, LeavingOverTheFrameReleasesBothButtons) {
    pressButton(click, kLeftButton, 0);
    pressButton(click, kRightButton, 0);
    EXPECT_EQ(heldButtonCode(click), kBothButtons);
    clearButtons(click);
    EXPECT_EQ(heldButtonCode(click), 0);
    EXPECT_FALSE(repeatDue(click, heldButtonCode(click), 10));
}

}  // namespace

namespace {

TEST(ClickSteps, StepsOfOneClick) {
    ClickState click{};
    EXPECT_EQ(clickSteps(click, kBothButtons), 0);
    EXPECT_EQ(clickSteps(click, kRightButton), -1);
    EXPECT_EQ(clickSteps(click, kBothButtons), -10);
    EXPECT_EQ(clickSteps(click, kLeftButton), 1);
    EXPECT_EQ(clickSteps(click, kBothButtons), 10);
    EXPECT_EQ(clickSteps(click, 0), 0);
}

}  // namespace
