/*
 * Tests the value fields of a function dialog without a window, on a 4/4 signature chain set up by
 * the fixture. They cover the text shown for each field kind and how clicks on the bar or unit
 * part step a position. They also check clamping to the field's range, the on-off switch, the
 * note-value series and hit testing over the field tree. The field helper adds each field with a
 * fixed 200-by-16 screen rectangle, so test points fall on a known part of the field.
 */
#include "dialogs/function_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/dialogs/signature_chain.h"

namespace {

// The fields of a function dialog without a window: what they show and how a click changes
// them, with the position offsets of song mode.
struct DialogFields : SignatureChainTest {
    // The four values are the layout units the dialog environment measures against.
    LayoutUnits units{8, 16, 8, 16};
    FunctionDialog frame{};

    void SetUp() override {
        SignatureChainTest::SetUp();
        // A single change to 4/4 at tick 3072 is the whole signature chain.
        useSignatures({{3072, {4, 4}}});
        frame.environment = DialogEnvironment{nullptr, &state, &settings, 0, &units, nullptr};
    }
    ValueField& field(ValueFieldKind kind, int32_t value, int32_t low, int32_t high) {
        // Each field gets the next id after those already added.
        ValueField& f = addValueField(frame, frame.fieldCount + 1, 100, kind, value, low, high);
        setFieldRect(f.screen, 0, 0, 200, 16);  // H = 8: bars left of 128, units from 153
        return f;
    }
};

// x 10 lies in the bar part of a field and x 160 in the unit part.
constexpr Point kOnBars{10, 8};
constexpr Point kOnUnits{160, 8};

TEST_F(DialogFields, PositionsShowAndStepWithTheOffsets) {
    const struct {
        const char* name;
        PositionOffsets offsets;
        int32_t value;
        Point at;
        int code;
        const char* shownBefore;
        int32_t expected;
    } cases[] = {
        {"pattern mode", {0, 0}, 3072, kOnBars, kLeftButton, "   1  1  1  1", 3840},
        {"song bar numbers", {6144, 0}, 3072, kOnBars, kLeftButton, "   9  1  1  1", 3840},
        {"song positions", {0, 6144}, 3072, kOnBars, kLeftButton, "   9  1  1  1", 3840},
        {"unit part", {0, 0}, 3072, kOnUnits, kRightButton, "   1  1  1  1", 3024},
        {"stored value never below 0", {0, 6144}, 100, kOnBars, kRightButton, "   5  1  3  5", 0},
        {"stored value never past the last position", {0, 6144}, int32_t(kLastTick) - 100, kOnBars,
         kLeftButton, nullptr, int32_t(kLastTick)},
    };
    for (const auto& c : cases) {
        // Resetting the count lets each case add its field as the first one again.
        frame.fieldCount = 0;
        frame.offsets = c.offsets;
        ValueField& f = field(ValueFieldKind::position, c.value, 0, int32_t(kLastTick));
        // A null text skips the display check for that case.
        if (c.shownBefore) {
            EXPECT_EQ(valueFieldText(frame, f), c.shownBefore) << c.name;
        }
        clickValueField(frame, f, c.code, c.at);
        EXPECT_EQ(f.value, c.expected) << c.name;
    }
}

TEST_F(DialogFields, OtherKindsShowTheirTexts) {
    static constexpr const char* kModes[] = {"OFF", "Part Copy", "Extract"};
    ValueField& length = field(ValueFieldKind::length, 0, 0, int32_t(kLastTick));
    // A length field is shown against a reference position; one left click on the units makes the
    // length one unit.
    length.reference = 3072;
    clickValueField(frame, length, kLeftButton, kOnUnits);
    EXPECT_EQ(valueFieldText(frame, length), "   0  0  1  0");
    ValueField& choice = field(ValueFieldKind::choice, 2, 0, 2);
    choice.choices = kModes;
    // The choice is already at its upper bound, 2, so a left click keeps "Extract".
    clickValueField(frame, choice, kLeftButton, kOnUnits);
    EXPECT_EQ(valueFieldText(frame, choice), "Extract");
    clickValueField(frame, choice, kRightButton, kOnUnits);
    EXPECT_EQ(valueFieldText(frame, choice), "Part Copy");
    ValueField& pattern = field(ValueFieldKind::pattern, 16, 0, 16);
    // A pattern is shown one-based, so the value 16 reads 17.
    EXPECT_EQ(valueFieldText(frame, pattern), " 17");
    ValueField& controller = field(ValueFieldKind::controller, 3, 0, 127);
    EXPECT_EQ(valueFieldText(frame, controller), " Control   3");
}

TEST_F(DialogFields, ASwitchTogglesOncePerPressOfTheLeftButtonAlone) {
    // The switch must act the same whatever button the mouse setting makes the increasing one.
    increaseButton = kRightButton;  // whatever the mouse setting
    ValueField& on = field(ValueFieldKind::onOff, 0, 0, 1);
    EXPECT_EQ(valueFieldText(frame, on), "Off");
    const struct {
        int code;
        int tick;  // of the hold
        int expected;
    } steps[] = {{kLeftButton, 1, 1}, {kLeftButton, 2, 1}, {kLeftButton, 30, 1}, {kRightButton, 1, 1},
                 {kBothButtons, 1, 1}, {kLeftButton, 1, 0}};
    for (const auto& s : steps) {
        // The repeat count stands for how far into a hold the click falls.
        frame.click.repeatCount = s.tick;
        clickValueField(frame, on, s.code, kOnUnits);
        EXPECT_EQ(on.value, s.expected) << s.code << " at tick " << s.tick;
    }
    // increaseButton is a shared setting, so it is put back before the test ends.
    increaseButton = kLeftButton;
    on.value = 1;
    EXPECT_EQ(valueFieldText(frame, on), " On");
}

TEST_F(DialogFields, ANoteValueStepsThroughTheSeries) {
    // The range runs from 3 to 48, and the lowest value is shown as "NO".
    ValueField& q = field(ValueFieldKind::noteValue, 3, 3, 48);
    EXPECT_EQ(valueFieldText(frame, q), " NO");
    std::vector<int32_t> up;
    for (int i = 0; i < 9; ++i) {
        clickValueField(frame, q, kLeftButton, kOnUnits);
        up.push_back(q.value);
    }
    // A left click moves to the next value in the series, and the last value, 48, stays when
    // stepped past.
    EXPECT_EQ(up, (std::vector<int32_t>{4, 6, 8, 12, 16, 24, 32, 48, 48}));
    EXPECT_EQ(valueFieldText(frame, q), " 48");
    clickValueField(frame, q, kBothButtons, kOnUnits);
    EXPECT_EQ(q.value, 48) << "both buttons leave it";
    std::vector<int32_t> down;
    for (int i = 0; i < 9; ++i) {
        clickValueField(frame, q, kRightButton, kOnUnits);
        down.push_back(q.value);
    }
    // A right click walks the series back down and stops at 3.
    EXPECT_EQ(down, (std::vector<int32_t>{32, 24, 16, 12, 8, 6, 4, 3, 3}));
}

TEST_F(DialogFields, HitTestFindsShownFieldsOnly) {
    ValueField& first = addValueField(frame, 2, 100, ValueFieldKind::plainNumber, 0, 0, 9);
    ValueField& second = addValueField(frame, 3, 101, ValueFieldKind::plainNumber, 0, 0, 9);
    // The root covers the whole coordinate range, so any point reaches its children.
    initialiseField(frame.root, 0);
    setFieldRect(frame.root, -32000, -32000, 32000, 32000);
    setFieldRect(first.screen, 10, 10, 50, 30);
    setFieldRect(second.screen, 60, 10, 100, 30);
    // The screen parts are linked into the root's child list, which the hit test walks.
    appendField(frame.root.firstChild, first.screen);
    appendField(frame.root.firstChild, second.screen);
    second.screen.hidden = 1;
    EXPECT_EQ(valueFieldAt(frame, {10, 10}), &first);
    EXPECT_EQ(valueFieldAt(frame, {49, 29}), &first);
    EXPECT_EQ(valueFieldAt(frame, {50, 10}), nullptr);  // right edge exclusive
    EXPECT_EQ(valueFieldAt(frame, {70, 20}), nullptr);  // hidden
    EXPECT_EQ(valueFieldAt(frame, {5, 5}), nullptr);
    // Lookup by id finds hidden fields too; an unused id gives null.
    EXPECT_EQ(findValueField(frame, 3), &second);
    EXPECT_EQ(findValueField(frame, 4), nullptr);
}

}  // namespace
