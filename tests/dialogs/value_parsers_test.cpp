/*
 * Turns typed dialog text into values, each parser returning an empty optional when the text is
 * refused: integers, non-empty text, time signatures, tempos relative to the current one, note
 * names, and positions or lengths. The position cases use the SignatureChainTest fixture, so bar
 * and beat sizes come from the signatures set with useSignatures.
 */
#include "dialogs/value_parsers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ParseInteger, DigitsWithAnOptionalMinus) {
    const struct {
        const char* text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"0", 0},       {"127", 127},     {"-1", -1},       {"007", 7},
        {"", {}},       {"-", {}},        {"+5", {}},       {"12a", {}},
        {" 5", {}},     {"5 ", {}},       {"1.5", {}},      {"--3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInteger(c.text), c.expected) << '"' << c.text << '"';
}

// A long digit string must not wrap round to a small or opposite-signed value. The test asks only
// that it lie beyond ±16383.
TEST(ParseInteger, HugeNumbersStayHugeWithoutWrapping) {
    const auto big = parseInteger("99999999999999999999");
    ASSERT_TRUE(big.has_value());
    EXPECT_GT(*big, 16383);
    const auto negative = parseInteger("-99999999999999999999");
    ASSERT_TRUE(negative.has_value());
    EXPECT_LT(*negative, -16383);
}

TEST(ParseText, AnythingButEmpty) {
    EXPECT_EQ(parseText("Bass 1"), std::optional<std::string>("Bass 1"));
    EXPECT_EQ(parseText(" "), std::optional<std::string>(" "));
    EXPECT_EQ(parseText(""), std::nullopt);
}

// Parts may be split by '/', space, ',' or '.'. The numerator is clamped to 1..32, and the
// denominator is taken down to a power of two in 2..16, so 7/12 gives 7/8 and 4/3 gives 4/2. One
// part, three parts, an empty part or a three-digit numerator is refused.
TEST(ParseSignature, TwoPartsClampedAndRounded) {
    const struct {
        const char* text;
        bool accepted;
        int numerator;
        int denominator;
    } cases[] = {
        {"3/4", true, 3, 4},   {"3 4", true, 3, 4},    {"3,4", true, 3, 4},  {"3.4", true, 3, 4},
        {"7/12", true, 7, 8},  {"6/8", true, 6, 8},    {"5/16", true, 5, 16}, {"0/4", true, 1, 4},
        {"33/4", true, 32, 4}, {"99/99", true, 32, 16}, {"4/1", true, 4, 2},  {"4/3", true, 4, 2},
        {"4", false, 0, 0},    {"", false, 0, 0},       {"3/", false, 0, 0},  {"/4", false, 0, 0},
        {"3/4/4", false, 0, 0}, {"123/4", false, 0, 0}, {"3/a", false, 0, 0}, {"3//4", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseSignature(c.text);
        ASSERT_EQ(parsed.has_value(), c.accepted) << '"' << c.text << '"';
        if (!parsed) continue;
        EXPECT_EQ(parsed->numerator, c.numerator) << c.text;
        EXPECT_EQ(parsed->denominator, c.denominator) << c.text;
    }
}

TEST(ParseTempo, SignedChangesAndReplacements) {
    constexpr int32_t current = 12000;
    const struct {
        const char* text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"+2", 12200},       {"120.5", 12050},    {"-0.25", 11975},  {"90", 9000},
        {"90.25", 9025},     {"90,25", 9025},     {"90 25", 9025},   {"90/25", 9025},
        {"100.123", 10012},  {"100.9999", 10099}, {"-1", 11900},     {"+0.5", 12050},
        {"120.5.x", 12050},  // parts after the second are ignored
        // Hundredths read as decimal places: a leading zero means below ten hundredths.
        {"120.05", 12005},   {"120.0", 12000},    {"120.007", 12000},
        {"", {}},            {"+", {}},           {"-", {}},         {"12a", {}},
        {"120.5a", {}},      {".5", {}},          {"120.", {}},      {"++2", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseTempo(c.text, current), c.expected) << '"' << c.text << '"';
}

// The value is twelve per octave from C-1 = 0 plus the letter's semitone, with H read as B and #
// adding one: e#2 is 3 × 12 + 4 + 1 = 41. Text after the octave is ignored, and plain numbers pass
// unchecked, so 200 is accepted.
TEST(ParseNoteName, NamesAndNumbers) {
    const struct {
        const char* text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"c4", 60},   {"C4", 60},   {"H3", 59},   {"B3", 59},  {"F#-1", 6},  {"C-1", 0},
        {"C#-1", 1},  {"G9", 127},  {"a4", 69},   {"e#2", 41}, {"D5xyz", 74}, {"60", 60},
        {"200", 200}, {"0", 0},
        {"C-2", {}},  {"X4", {}},   {"C", {}},    {"C#", {}},  {"", {}},     {"#4", {}},
        {"C-", {}},   {"Cb4", {}},  {"-5", {}},   {"C 4", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseNoteName(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace

#include "tests/dialogs/signature_chain.h"

namespace {

struct ParsePosition : SignatureChainTest {};

struct PositionCase {
    const char* text;
    std::optional<int32_t> expected;
};

// Bars and beats count from 1, with 0 read as 1, on 4/4 bars of 768 ticks from 3072. So "2/3 4,7"
// is 3072 + 768 + 2 × 192 + 3 × 48 + 6 = 4374.
TEST_F(ParsePosition, BarBeatUnitTickInFourFour) {
    useSignatures({{3072, {4, 4}}});
    const PositionCase cases[] = {
        {"5.2", 6336},       {"5", 6144},          {"1", 3072},        {"0", 3072},
        {"1.1.1.1", 3072},   {"0.0.0.0", 3072},    {"1.1.2.1", 3120},  {"1.1.1.5", 3076},
        {"2/3 4,7", 4374},   {"9999", 3072 + 9998 * 768},
        {"5:2", 6336},       {"2:3:4:7", 4374},    // bar:beat as a musician writes it
        {"", {}},            {"10000", {}},        {"1..2", {}},       {".5", {}},
        {"5.", {}},          {"a", {}},            {"5.2x", {}},       {"1.1.1.1.1", {}},
        {"-5", {}},          {"5;2", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsePosition(state, settings, c.text, 0, false), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(ParsePosition, SimpleBarDisplayCountsTicksFromZero) {
    useSignatures({{3072, {4, 4}}});
    settings.simpleBarDisplay = true;
    // Three parts, the last a tick counted from zero: 1.2.5 is 3072 + 192 + 5 = 3269.
    const PositionCase cases[] = {
        {"1.1.0", 3072}, {"1.2.5", 3269}, {"2", 3840}, {"1.1.1.1", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsePosition(state, settings, c.text, 0, false), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(ParsePosition, LengthModeCountsEveryPartFromZero) {
    useSignatures({{3072, {4, 4}}});
    const PositionCase cases[] = {
        {"0", 0}, {"1", 768}, {"0.0.0.10", 10}, {"1.1.1.1", 1009}, {"0.3", 576},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsePosition(state, settings, c.text, 0, true), c.expected) << '"' << c.text << '"';
    }
    settings.simpleBarDisplay = true;
    EXPECT_EQ(parsePosition(state, settings, "0.1.5", 0, true), 197);
}

TEST_F(ParsePosition, LaterSignaturesTakeEffectWhereTheSumReachesThem) {
    // Two bars of 4/4, then 6/8 (beats of 96 ticks, bars of 576).
    useSignatures({{3072, {4, 4}}, {4608, {6, 8}}});
    const PositionCase cases[] = {
        {"3", 4608},          // the 6/8 bar line
        {"4", 5184},          // one 6/8 bar later
        {"4.2", 5280},        // a 6/8 beat into it
        {"2.6", 4704},        // four 4/4 beats reach 4608, the fifth is a 6/8 beat
        {"1.2", 3264},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsePosition(state, settings, c.text, 0, false), c.expected) << '"' << c.text << '"';
    }
    // The signatures are looked up from the display base on: two bars on, 6/8 is in force at once.
    EXPECT_EQ(parsePosition(state, settings, "1.2", 1536, false), 3168);
    // With 6/8 in force at once, "2" adds one 576-tick bar to 3072, just as "1.2" adds one 96-tick
    // beat.
    EXPECT_EQ(parsePosition(state, settings, "2", 1536, false), 3648);
    // Lengths start in the signature at display base + 3072.
    EXPECT_EQ(parsePosition(state, settings, "1", 1536, true), 576);
}

}  // namespace
