/*
 * Tests the conversions between ticks and musical or clock positions, and the edits to the
 * signature conductor track. The fixture builds signature and tempo chains in a one-segment event
 * pool and frees a header's old chain before writing a new one. It copies the signature header
 * into activeSignature, which is the header the lookups read. The expected values rest on a
 * quarter note of 192 ticks, so a 4/4 bar is 768 ticks, and the literal cases start bar 1 at tick
 * 3072. Most tests end by checking that the pool's bookkeeping still holds after the chains were
 * rebuilt or edited.
 */
#include "song/timebase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "driver/event_pool.h"
#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

EventRecord signatureRecord(uint32_t tick, int numerator, int denominator) {
    // Numerator and denominator go into the record's two data bytes, narrowed to uint8_t.
    return makeRecord(kStatusSignature, tick, uint8_t(numerator), uint8_t(denominator));
}

// The tempo is whole beats per minute in one data byte. The lookups treat 0 as unusable.
EventRecord tempoRecord(uint32_t tick, int bpm) { return makeRecord(kStatusTempo, tick, uint8_t(bpm)); }

struct TimebaseTest : ::testing::Test {
    SequencerState state{};
    // Display and tempo settings that the text functions read; the tests set single fields before
    // each call.
    TimebaseSettings settings;

    void SetUp() override {
        state.segmentsRequested = 1;
        ASSERT_EQ(createEventPool(state), 0);
        // Every test starts with 4/4 at kBarOne, so the positions have a known signature unless
        // the test replaces it.
        useSignatures({signatureRecord(kBarOne, 4, 4)});
    }
    void TearDown() override { releaseEventPool(state); }

    void makeChain(ConductorHeader& header, const std::vector<EventRecord>& records) {
        // Freeing the old chain first lets the tests rebuild chains inside loops without draining
        // the pool. poolConsistent would otherwise show the lost blocks.
        if (header.firstEvent) freeChain(state, header);
        EventRecord* w = beginChain(state);
        for (const EventRecord& r : records) w = appendRecord(state, w, r);
        ASSERT_TRUE(endChain(state, w));
        DetachedChain chain = detachChain(state);
        // The header is reset so that no field of the previous chain survives. It then takes the
        // detached chain's first record and block count, and playback starts at the first event.
        header = ConductorHeader{};
        header.firstEvent = chain.first;
        header.playEvent = chain.first;
        header.blockCount = chain.blockCount;
    }
    // Signature track on: the active signature is a copy of its header.
    void useSignatures(const std::vector<EventRecord>& records) {
        makeChain(state.signatureTrack, records);
        // activeSignature is assigned after makeChain, so it holds the new chain's first event and
        // block count.
        state.activeSignature = state.signatureTrack;
        state.signatureTrackOn = 1;
    }
    void useTempos(const std::vector<EventRecord>& records) {
        makeChain(state.tempoTrack, records);
        state.tempoTrackOn = 1;
    }
    EventRecord* signatureEvent(int index) {
        EventRecord* p = state.signatureTrack.firstEvent;
        // Steps index events on with nextEvent; index must lie within the chain.
        for (int i = 0; i < index; ++i) p = nextEvent(state, p);
        return p;
    }
    std::vector<uint32_t> signatureTicks() { return chainTicks(state, state.signatureTrack.firstEvent); }
    Events signatureRecords() { return chainRecords(state, state.signatureTrack.firstEvent); }
};

// The text is a 4-wide bar followed by beat, groove unit and tick within the unit, each 3 wide,
// with units and ticks counted from 1. With grooveStep 48, kBarOne + 192 + 48 + 5 is bar 1, beat
// 2, unit 2 (48 / 48 + 1) and tick 6 (5 + 1). The simple display instead shows the tick within the
// beat, counted from 0.
TEST_F(TimebaseTest, PositionTextInFourFour) {
    const struct {
        uint32_t tick;
        int grooveStep;
        bool simple;
        const char* text;
    } cases[] = {
        {kBarOne, 48, false, "   1  1  1  1"},
        {kBarOne + 768, 48, false, "   2  1  1  1"},
        {kBarOne + 192 + 48 + 5, 48, false, "   1  2  2  6"},
        {kBarOne + 191, 192, false, "   1  1  1192"},
        {kBarOne + 191, 16, false, "   1  1 12 16"},
        {kBarOne - 1, 48, false, "   0  4  4 48"},
        {0, 48, false, "  -3  1  1  1"},
        {kBarOne + 998 * 768, 48, false, " 999  1  1  1"},
        {kBarOne + 999 * 768 + 2 * 192, 48, false, "1000  3  1  1"},
        {kBarOne, 48, true, "   1  1    0 "},
        {kBarOne + 192 + 100, 48, true, "   1  2  100 "},
        {kBarOne - 1, 48, true, "   0  4  191 "},
    };
    for (const auto& c : cases) {
        settings.grooveStep = c.grooveStep;
        settings.simpleBarDisplay = c.simple;
        std::string text = positionText(state, settings, c.tick);
        EXPECT_EQ(text, c.text) << c.tick;
        // Every case must fill exactly kPositionTextLength characters, including the negative and
        // four-digit bar numbers.
        EXPECT_EQ(text.size(), size_t(kPositionTextLength)) << c.tick;
    }
}

// A beat is 768 / denominator ticks. In 3/4, tick 3072 is 5 * 576 + 192, so tick 0 lies 384 ticks
// into bar -5, which is its beat 3. A 1/4 bar is 192 ticks, which puts bar -15 at tick 0. A 1/32
// bar is 24 ticks, which puts bar -127 there.
TEST_F(TimebaseTest, PositionTextInOtherSongSignatures) {
    const struct {
        int numerator;
        int denominator;
        uint32_t tick;
        const char* text;
    } cases[] = {
        // 3/4: the lead-in is five bars and one beat.
        {3, 4, kBarOne, "   1  1  1  1"},
        {3, 4, kBarOne + 576, "   2  1  1  1"},
        {3, 4, 0, "  -5  3  1  1"},
        {3, 4, kBarOne - 192, "   0  3  1  1"},
        // 6/8: beats of 96 ticks, bars of 576.
        {6, 8, kBarOne, "   1  1  1  1"},
        {6, 8, kBarOne + 576, "   2  1  1  1"},
        {6, 8, kBarOne + 96 + 47, "   1  2  1 48"},
        {6, 8, kBarOne - 96, "   0  6  1  1"},
        // Short bars: negative and four-digit bar numbers keep the width.
        {1, 4, 0, " -15  1  1  1"},
        {1, 4, kBarOne - 5 * 192, "  -4  1  1  1"},
        {1, 32, 0, "-127  1  1  1"},
        {1, 32, kLastTick, "9999  1  1  1"},
    };
    for (const auto& c : cases) {
        // Each case replaces the single signature at kBarOne with its own.
        useSignatures({signatureRecord(kBarOne, c.numerator, c.denominator)});
        std::string text = positionText(state, settings, c.tick);
        EXPECT_EQ(text, c.text) << c.numerator << "/" << c.denominator << " at " << c.tick;
        EXPECT_EQ(text.size(), size_t(kPositionTextLength));
    }
}

// Bars count on from each signature event, not from tick 0. With 4/4 from 3072 and 3/4 from 4608,
// tick 4608 + 576 + 192 is bar 4, beat 2. In the three-signature cases, two 768-tick bars and two
// 576-tick 6/8 bars bring bar 5 to 5760, and one 384-tick 2/4 bar later bar 6 begins.
TEST_F(TimebaseTest, PositionAfterSignatureChanges) {
    const struct {
        std::vector<EventRecord> chain;
        uint32_t tick;
        BarsBeatsTicks expected;
    } cases[] = {
        // 4/4 for two bars, then 3/4.
        {{signatureRecord(3072, 4, 4), signatureRecord(4608, 3, 4)}, 4607, {2, 4, 191}},
        {{signatureRecord(3072, 4, 4), signatureRecord(4608, 3, 4)}, 4608, {3, 1, 0}},
        {{signatureRecord(3072, 4, 4), signatureRecord(4608, 3, 4)}, 4608 + 576 + 192, {4, 2, 0}},
        // 3/4 for three bars, then 4/4: bar 4 starts on the change even though tick 0
        // is not on a 3/4 bar line.
        {{signatureRecord(3072, 3, 4), signatureRecord(4800, 4, 4)}, 4799, {3, 3, 191}},
        {{signatureRecord(3072, 3, 4), signatureRecord(4800, 4, 4)}, 4800, {4, 1, 0}},
        {{signatureRecord(3072, 3, 4), signatureRecord(4800, 4, 4)}, 4800 + 768 + 5, {5, 1, 5}},
        // Three signatures.
        {{signatureRecord(3072, 4, 4), signatureRecord(4608, 6, 8), signatureRecord(5760, 2, 4)}, 5760, {5, 1, 0}},
        {{signatureRecord(3072, 4, 4), signatureRecord(4608, 6, 8), signatureRecord(5760, 2, 4)}, 5760 + 384, {6, 1, 0}},
    };
    for (const auto& c : cases) {
        useSignatures(c.chain);
        BarsBeatsTicks p = positionOf(state, c.tick);
        EXPECT_EQ(p.bars, c.expected.bars) << c.tick;
        EXPECT_EQ(p.beats, c.expected.beats) << c.tick;
        EXPECT_EQ(p.ticks, c.expected.ticks) << c.tick;
    }
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(TimebaseTest, UnusableSignatureEventsCountAsFourFour) {
    // A denominator of 0 or 3, or a numerator of 0 or 40, falls back to 4/4, so bar 2 still starts
    // 768 ticks after kBarOne.
    for (auto [numerator, denominator] : {std::pair{3, 0}, {0, 4}, {5, 3}, {40, 4}}) {
        useSignatures({signatureRecord(kBarOne, numerator, denominator)});
        EXPECT_EQ(signatureAt(state, kBarOne).numerator, 4);
        EXPECT_EQ(signatureAt(state, kBarOne).denominator, 4);
        EXPECT_EQ(positionText(state, settings, kBarOne + 768), "   2  1  1  1");
    }
    // With an empty active header there is no signature at all, and the text still places bar 1 at
    // kBarOne.
    state.activeSignature = ConductorHeader{};
    EXPECT_EQ(positionText(state, settings, kBarOne), "   1  1  1  1");
}

TEST_F(TimebaseTest, DamagedConductorChainsStillGiveFullTexts) {
    // As a damaged song file could leave them: out of order, unusable values, foreign statuses.
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(90000, 3, 4), signatureRecord(5000, 0, 0),
                   tempoRecord(6000, 0), signatureRecord(kLastTick, 127, 127)});
    useTempos({tempoRecord(200000, 0), tempoRecord(100, 255), signatureRecord(7000, 4, 4), tempoRecord(kLastTick, 1)});
    // Steps of 997 ticks land at changing offsets within beats and bars. Only the text widths and
    // the stepPosition clamp are checked against these chains.
    for (uint32_t t = 0; t <= kLastTick; t += 997) {
        // Odd multiples of 997 use the simple bar display, so both layouts meet the damaged
        // chains.
        settings.simpleBarDisplay = (t / 997) % 2;
        std::string position = positionText(state, settings, t);
        ASSERT_EQ(position.size(), size_t(kPositionTextLength)) << t;
        std::string clock = clockText(state, settings, t);
        ASSERT_EQ(clock.size(), 6u) << t;
        ASSERT_LE(stepPosition(state, settings, t, PositionPart::bar, 10, kLastTick), kLastTick);
    }
    // Reading damaged chains must leave the pool's accounts in order.
    EXPECT_TRUE(poolAccountsHold(state));
}

TEST_F(TimebaseTest, SignatureAndTempoInForce) {
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(4608, 3, 8)});
    const struct {
        uint32_t tick;
        int numerator;
        int denominator;
    } signatures[] = {{0, 4, 4}, {3072, 4, 4}, {4607, 4, 4}, {4608, 3, 8}, {kLastTick, 3, 8}};
    for (const auto& c : signatures) {
        EXPECT_EQ(signatureAt(state, c.tick).numerator, c.numerator) << c.tick;
        EXPECT_EQ(signatureAt(state, c.tick).denominator, c.denominator) << c.tick;
    }

    // With tempo events at 0 (90), 3840 (200) and 4000 (0): tick 0 keeps the default 120, 3841
    // gets 200, and after 4000 the unusable 0 gives 120 rather than the earlier 200.
    useTempos({tempoRecord(0, 90), tempoRecord(3840, 200), tempoRecord(4000, 0)});
    // The tempo of an event applies after its tick; a tempo of 0 cannot be used.
    const struct {
        uint32_t tick;
        int bpm;
    } tempos[] = {{0, 120}, {1, 90}, {3840, 90}, {3841, 200}, {4000, 200}, {4001, 120}};
    for (const auto& c : tempos) EXPECT_EQ(tempoAt(state, c.tick), c.bpm) << c.tick;

    // Before the first event nothing applies, not even at its own tick.
    useTempos({tempoRecord(3840, 60)});
    EXPECT_EQ(tempoAt(state, 3840), 120);
    EXPECT_EQ(tempoAt(state, 3841), 60);

    // An empty tempo chain gives 120 everywhere.
    useTempos({});
    EXPECT_EQ(tempoAt(state, 5000), 120);
    EXPECT_TRUE(poolConsistent(state));
}

// At 12000 hundredths, which is 120 BPM, a 192-tick quarter lasts half a second, so 384 ticks make
// one second. kBarOne + 384 reads 0:01, while 383 ticks still read 0:00. Ticks before kBarOne read
// 0:00, and halving the tempo to 6000 doubles the time to 2:00.
TEST_F(TimebaseTest, ClockWithFixedTempo) {
    const struct {
        int tempoHundredths;
        uint32_t tick;
        const char* text;
    } cases[] = {
        {12000, kBarOne + 384, "  0:01"},
        {12000, kBarOne + 384 * 60, "  1:00"},
        {12000, kBarOne + 383, "  0:00"},
        {12000, 0, "  0:00"},
        {12000, kBarOne, "  0:00"},
        {6000, kBarOne + 384 * 60, "  2:00"},
        {32500, kLastTick, " 16:41"},
        {100, kLastTick, "999:59"},
        {0, kBarOne + 384, "  2:24"},  // below the range, taken as 1.00
    };
    // The fixed tempo from the settings counts only while the tempo track is off.
    state.tempoTrackOn = 0;
    for (const auto& c : cases) {
        settings.tempoHundredths = c.tempoHundredths;
        EXPECT_EQ(clockText(state, settings, c.tick), c.text) << c.tempoHundredths << " " << c.tick;
    }
    // A position past the end reads as the end rather than wrapping.
    settings.tempoHundredths = 32500;
    EXPECT_EQ(clockText(state, settings, 0xFFFFFFFF), " 16:41");
    EXPECT_EQ(positionText(state, settings, 0xFFFFFFFF), positionText(state, settings, kLastTick));
}

// With the tempo track on, each span runs at the tempo in force. 768 ticks at 120 take 2 s and the
// next 768 at 60 take 4 s, so 3072 + 1536 reads 0:06. The clock starts at bar 1, so ticks before
// 3072 add nothing.
TEST_F(TimebaseTest, ClockWithTempoTrack) {
    const struct {
        std::vector<EventRecord> tempos;
        uint32_t tick;
        const char* text;
    } cases[] = {
        {{tempoRecord(0, 120), tempoRecord(3072 + 768, 60)}, 3072 + 1536, "  0:06"},
        {{tempoRecord(0, 120), tempoRecord(3072 + 768, 60)}, 3072 + 768, "  0:02"},
        {{tempoRecord(0, 120)}, 3072 + 384 * 60, "  1:00"},
        {{tempoRecord(0, 60)}, 3072 + 384 * 30, "  1:00"},
        {{tempoRecord(0, 60)}, 0, "  0:00"},
        // The tempo in force at bar 1 is the event at or before it.
        {{tempoRecord(0, 30), tempoRecord(3072, 120)}, 3072 + 384 * 60, "  1:00"},
        // No event at or before bar 1: the first one applies from there.
        {{tempoRecord(4000, 60)}, 3072 + 384 * 30, "  1:00"},
        // Three segments: 2003 ms, 4006 ms and 768 * 600 div 460 = 1001 ms.
        {{tempoRecord(0, 120), tempoRecord(3840, 60), tempoRecord(4608, 240)}, 4608 + 768, "  0:07"},
        // An empty tempo chain runs at 120.
        {{}, 3072 + 384 * 60, "  1:00"},
    };
    for (const auto& c : cases) {
        useTempos(c.tempos);
        settings.tempoHundredths = 6000;  // the fixed tempo must not count
        EXPECT_EQ(clockText(state, settings, c.tick), c.text) << c.tick;
    }
    EXPECT_TRUE(poolConsistent(state));
}

TEST(Timebase, EngineSpeed) {
    const struct {
        int tempoHundredths;
        uint32_t speed;
    } cases[] = {{12000, 12000}, {100, 100}, {32500, 32500}, {-5, 0}};
    // Tempo hundredths pass through unchanged and negative values become 0.
    for (const auto& c : cases) EXPECT_EQ(engineSpeed(c.tempoHundredths), c.speed) << c.tempoHundredths;
}

TEST(Timebase, GrooveStepping) {
    // The groove steps form the list 16, 24, 32, 48, 64, 96, 128, 192 ticks. Finer and coarser
    // move one place along it and stop at either end.
    const int finer[][2] = {{192, 128}, {128, 96}, {96, 64}, {64, 48}, {48, 32}, {32, 24}, {24, 16}, {16, 16}};
    for (const auto& c : finer) EXPECT_EQ(finerGrooveStep(c[0]), c[1]) << c[0];
    const int coarser[][2] = {{16, 24}, {24, 32}, {32, 48}, {48, 64}, {64, 96}, {96, 128}, {128, 192}, {192, 192}};
    for (const auto& c : coarser) EXPECT_EQ(coarserGrooveStep(c[0]), c[1]) << c[0];
    // A typed number counts notes per 768-tick whole note and takes the step of the largest listed
    // count at or below it. 7 lies between 6 (128 ticks) and 8 (96 ticks) and gives 128; anything
    // under 6, including zero and negatives, gives 192.
    const int typed[][2] = {{4, 192}, {5, 192}, {6, 128}, {7, 128}, {11, 96}, {16, 48}, {23, 48},
                            {24, 32}, {47, 24}, {48, 16}, {100, 16}, {0, 192}, {-5, 192}};
    for (const auto& c : typed) EXPECT_EQ(grooveStepFromTyped(c[0]), c[1]) << c[0];
    // grooveNumber works the other way: 768 / 48 = 16 and 768 / 192 = 4.
    EXPECT_EQ(grooveNumber(48), 16);
    EXPECT_EQ(grooveNumber(192), 4);
}

TEST_F(TimebaseTest, StepPosition) {
    // With 4/4 from 3072 and 6/8 from 4608, a step up at 4608 is a 576-tick bar or a 96-tick beat,
    // while a step down crosses back into 4/4 and uses 768 or 192. From 4609, inside the 6/8, a
    // beat down is 96 again. Ten groove units are 480 ticks here, the simple display steps a unit
    // as one tick, and results clamp to 0 and to the given limit.
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(4608, 6, 8)});
    const struct {
        uint32_t tick;
        PositionPart part;
        int steps;
        bool simple;
        uint32_t limit;
        uint32_t expected;
    } cases[] = {
        // Up uses the signature at the position, down the one just before it.
        {4608, PositionPart::bar, 1, false, kLastTick, 4608 + 576},
        {4608, PositionPart::bar, -1, false, kLastTick, 4608 - 768},
        {4608, PositionPart::beat, 1, false, kLastTick, 4608 + 96},
        {4608, PositionPart::beat, -1, false, kLastTick, 4608 - 192},
        {4609, PositionPart::beat, -1, false, kLastTick, 4609 - 96},
        {4608, PositionPart::unit, 10, false, kLastTick, 4608 + 480},
        {4608, PositionPart::unit, 1, true, kLastTick, 4609},
        {4608, PositionPart::tick, -1, false, kLastTick, 4607},
        {3072, PositionPart::bar, -10, false, kLastTick, 0},
        {kLastLocator - 10, PositionPart::bar, 1, false, kLastLocator, kLastLocator},
        {kLastTick - 1, PositionPart::tick, 10, false, kLastTick, kLastTick},
        {0, PositionPart::tick, -1, false, kLastTick, 0},
    };
    for (const auto& c : cases) {
        settings.simpleBarDisplay = c.simple;
        EXPECT_EQ(stepPosition(state, settings, c.tick, c.part, c.steps, c.limit), c.expected)
            << c.tick << " part " << int(c.part) << " steps " << c.steps;
    }
}

TEST(Timebase, TempoFieldSteps) {
    const struct {
        int tempo;
        TempoPart part;
        int steps;
        int expected;
    } cases[] = {
        {12000, TempoPart::whole, 1, 12100},   {12000, TempoPart::tenths, -1, 11990},
        {12000, TempoPart::hundredths, 1, 12001}, {12000, TempoPart::tenths, 10, 12100},
        {32450, TempoPart::whole, 1, 32500},   {150, TempoPart::whole, -1, 100},
        {100, TempoPart::hundredths, -1, 100}, {32500, TempoPart::hundredths, 10, 32500},
    };
    // Whole, tenths and hundredths move the tempo by 100, 10 and 1 hundredths per step, and the
    // result is clamped to 100..32500. So 32450 + 100 stops at 32500, and 150 - 100 stops at 100.
    for (const auto& c : cases) EXPECT_EQ(stepTempo(c.tempo, c.part, c.steps), c.expected) << c.tempo;
    const struct {
        int tempo;
        const char* text;
    } texts[] = {{12000, "120.00"}, {100, "  1.00"}, {32500, "325.00"}, {9905, " 99.05"}, {50, "  1.00"}};
    // Hundredths are written as a 6-character decimal; 50 lies below the range and shows as 1.00.
    for (const auto& c : texts) EXPECT_EQ(tempoText(c.tempo), c.text) << c.tempo;
}

TEST(Timebase, SongSignatureFields) {
    // Denominators step through 2, 4, 8, 16 and stop at the ends. A typed value rounds down to a
    // listed one, with anything under 2 giving 2 and anything over 16 giving 16. Numerators are
    // clamped to 1..32.
    const int steps[][3] = {{4, 1, 8}, {16, 1, 16}, {2, -1, 2}, {8, -1, 4}, {4, 10, 16}, {16, -10, 2}};
    for (const auto& c : steps) EXPECT_EQ(stepSongDenominator(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    const int typed[][2] = {{0, 2}, {1, 2}, {3, 2}, {5, 4}, {7, 4}, {12, 8}, {16, 16}, {17, 16}, {100, 16}};
    for (const auto& c : typed) EXPECT_EQ(songDenominatorFromTyped(c[0]), c[1]) << c[0];
    const int numerators[][2] = {{0, 1}, {1, 1}, {32, 32}, {33, 32}, {-4, 1}};
    for (const auto& c : numerators) EXPECT_EQ(clampNumerator(c[0]), c[1]) << c[0];
}

TEST_F(TimebaseTest, ChangingASignatureKeepsLaterEventsOnBarLines) {
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(5376, 4, 4), signatureRecord(6912, 2, 4)});
    // Three 4/4 bars become three 3/4 bars.
    ASSERT_EQ(changeSignature(state, signatureEvent(0), {3, 4}), SignatureEdit::done);
    EXPECT_EQ(signatureTicks(), (std::vector<uint32_t>{3072, 4800, 6336}));
    EXPECT_EQ(signatureAt(state, 3072).numerator, 3);
    EXPECT_EQ(positionOf(state, 4800).bars, 4);
    EXPECT_EQ(positionOf(state, 6336).bars, 6);
    EXPECT_TRUE(poolConsistent(state));

    // A span that is no whole number of bars keeps its remainder out of the shift.
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(3072 + 768 + 100, 4, 4)});
    ASSERT_EQ(changeSignature(state, signatureEvent(0), {2, 4}), SignatureEdit::done);
    EXPECT_EQ(signatureTicks(), (std::vector<uint32_t>{3072, 3072 + 384}));

    // The last event has no successor: only its value changes.
    ASSERT_EQ(changeSignature(state, signatureEvent(1), {7, 8}), SignatureEdit::done);
    EXPECT_EQ(signatureTicks(), (std::vector<uint32_t>{3072, 3072 + 384}));
    EXPECT_EQ(signatureAt(state, 3072 + 384).numerator, 7);
    EXPECT_EQ(signatureAt(state, 3072 + 384).denominator, 8);
    EXPECT_TRUE(poolConsistent(state));
}

// The changed event is the one at 3840, and its single bar up to 4608 takes the new length. 8/4
// adds 768 ticks to every later event, so a last event at kLastTick - 768 ends exactly on
// kLastTick, and one tick later it overflows. 5/4 adds 192, which is too much for kLastTick - 100.
TEST_F(TimebaseTest, ChangingASignatureRefusesOverflowAndUnusableValues) {
    const struct {
        uint32_t lastTick;
        Signature newSignature;
        SignatureEdit expected;
    } cases[] = {
        {kLastTick - 768, {8, 4}, SignatureEdit::done},  // lands exactly on the last tick
        {kLastTick - 767, {8, 4}, SignatureEdit::overflow},
        {kLastTick - 100, {5, 4}, SignatureEdit::overflow},
        {5000, {4, 0}, SignatureEdit::invalid},
        {5000, {0, 4}, SignatureEdit::invalid},
        {5000, {4, 3}, SignatureEdit::invalid},
        {5000, {33, 4}, SignatureEdit::invalid},
    };
    for (const auto& c : cases) {
        useSignatures({signatureRecord(3072, 4, 4), signatureRecord(3840, 4, 4), signatureRecord(3840 + 768, 4, 4),
                       signatureRecord(c.lastTick, 4, 4)});
        Events before = signatureRecords();
        EXPECT_EQ(changeSignature(state, signatureEvent(1), c.newSignature), c.expected) << c.lastTick;
        // A refused edit must leave every record as it was, so the chain is compared with a copy
        // taken before the call.
        if (c.expected != SignatureEdit::done) {
            EXPECT_TRUE(sameRecords(signatureRecords(), before)) << c.lastTick;
        } else {
            EXPECT_EQ(signatureTicks().back(), kLastTick);
        }
        EXPECT_TRUE(poolConsistent(state));
    }
}

// Signatures are 4/4 at 3072, 3/4 at 6144 and 4/4 at 8448. Moving the middle event one bar later
// moves it by a 768-tick 4/4 bar and takes one 3/4 bar from the span after it. The last event
// therefore moves only 768 - 576 = 192 ticks, to 8640. Two bars earlier gives 4608 for the middle
// event and 8448 - 384 = 8064 for the last.
TEST_F(TimebaseTest, MovingASignatureKeepsLaterBars) {
    const struct {
        int bars;
        int moved;
        bool overflow;
        std::vector<uint32_t> ticks;
    } cases[] = {
        {1, 1, false, {3072, 6912, 8640}},
        {-2, -2, false, {3072, 4608, 8064}},
        // Four 3/4 bars lie before the next event: three steps leave one.
        {10, 3, false, {3072, 8448, 9024}},
        // Four 4/4 bars lie after the first event: it is never reached.
        {-10, -3, false, {3072, 3840, 7872}},
        {0, 0, false, {3072, 6144, 8448}},
    };
    for (const auto& c : cases) {
        useSignatures({signatureRecord(3072, 4, 4), signatureRecord(6144, 3, 4), signatureRecord(8448, 4, 4)});
        int barOfLast = positionOf(state, 8448).bars;
        SignatureMove move = moveSignature(state, state.signatureTrack, signatureEvent(1), c.bars);
        EXPECT_EQ(move.barsMoved, c.moved) << c.bars;
        EXPECT_EQ(move.overflow, c.overflow) << c.bars;
        EXPECT_EQ(signatureTicks(), c.ticks) << c.bars;
        // Whatever the move, the last event must keep its bar number and stay on beat 1.
        EXPECT_EQ(positionOf(state, signatureTicks()[2]).bars, barOfLast) << c.bars;
        EXPECT_EQ(positionOf(state, signatureTicks()[2]).beats, 1) << c.bars;
        EXPECT_TRUE(poolConsistent(state));
    }
}

TEST_F(TimebaseTest, MovingASignatureStopsAtTheLastTick) {
    // Later events gain 192 ticks a bar and reach the end after one.
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(6144, 3, 4), signatureRecord(kLastTick - 200, 4, 4)});
    // Each bar of the move pushes the last event 192 ticks later. From kLastTick - 200, one bar
    // reaches kLastTick - 8 and a second would pass the end, so the move stops after one bar and
    // reports overflow.
    SignatureMove move = moveSignature(state, state.signatureTrack, signatureEvent(1), 5);
    EXPECT_EQ(move.barsMoved, 1);
    EXPECT_TRUE(move.overflow);
    EXPECT_EQ(signatureTicks(), (std::vector<uint32_t>{3072, 6912, kLastTick - 8}));

    // The last event itself runs into the end.
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(kLastTick - 1000, 3, 4)});
    // Here the moved event is the last one. One 768-tick 4/4 bar takes it from kLastTick - 1000 to
    // kLastTick - 232, and another 768 would pass kLastTick.
    move = moveSignature(state, state.signatureTrack, signatureEvent(1), 2);
    EXPECT_EQ(move.barsMoved, 1);
    EXPECT_TRUE(move.overflow);
    EXPECT_EQ(signatureTicks(), (std::vector<uint32_t>{3072, kLastTick - 232}));

    // The first event never moves.
    move = moveSignature(state, state.signatureTrack, signatureEvent(0), 1);
    EXPECT_EQ(move.barsMoved, 0);
    EXPECT_EQ(signatureTicks().front(), 3072u);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(TimebaseTest, DeletingASignatureShiftsLaterEvents) {
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(6144, 3, 4), signatureRecord(8448, 4, 4),
                   signatureRecord(9216, 4, 4)});
    // Deleting the 3/4 event at 6144 puts its four 576-tick bars under the 4/4 before it, making
    // each one 768. Later events shift by 4 * 192 = 768, so 8448 goes to 9216 and 9216 goes to
    // 9984.
    ASSERT_EQ(deleteSignature(state, state.signatureTrack, signatureEvent(1)), SignatureEdit::done);
    // Four 3/4 bars become four 4/4 bars.
    EXPECT_EQ(signatureTicks(), (std::vector<uint32_t>{3072, 9216, 9984}));
    EXPECT_TRUE(poolConsistent(state));

    // The first event cannot be deleted, and the chain stays as it was.
    EXPECT_EQ(deleteSignature(state, state.signatureTrack, signatureEvent(0)), SignatureEdit::invalid);
    EXPECT_EQ(signatureTicks(), (std::vector<uint32_t>{3072, 9216, 9984}));

    // 2/4 bars turning into 4/4 bars would push the last event past the end.
    useSignatures({signatureRecord(3072, 4, 4), signatureRecord(3840, 2, 4), signatureRecord(kLastTick - 100, 4, 4)});
    Events before = signatureRecords();
    EXPECT_EQ(deleteSignature(state, state.signatureTrack, signatureEvent(1)), SignatureEdit::overflow);
    EXPECT_TRUE(sameRecords(signatureRecords(), before));
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(TimebaseTest, DeletingASignatureReturnsAnEmptiedBlock) {
    // 32 one-bar signatures fill the first block; the end record opens a second.
    std::vector<EventRecord> records;
    for (uint32_t i = 0; i < 32; ++i) records.push_back(signatureRecord(3072 + 768 * i, 4, 4));
    useSignatures(records);
    ASSERT_EQ(state.signatureTrack.blockCount, 2);
    uint32_t freeBefore = state.freeBlocks;
    // Removing a 4/4 event that sits between 4/4 events shifts nothing, so index 5 now holds the
    // event that was at index 6. The 31 records left, plus the end record, fit in one block, and
    // the emptied block goes back to the pool.
    ASSERT_EQ(deleteSignature(state, state.signatureTrack, signatureEvent(5)), SignatureEdit::done);
    EXPECT_EQ(state.signatureTrack.blockCount, 1);
    // activeSignature is only a copy of the header, yet its block count must follow the deletion
    // too.
    EXPECT_EQ(state.activeSignature.blockCount, 1);
    EXPECT_EQ(state.freeBlocks, freeBefore + 1);
    EXPECT_EQ(signatureTicks().size(), 31u);
    EXPECT_EQ(signatureTicks()[5], 3072u + 768 * 6);
    EXPECT_TRUE(poolConsistent(state));
}

}  // namespace
