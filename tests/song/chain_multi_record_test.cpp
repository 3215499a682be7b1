/*
 * Tests how system exclusive and text messages are laid out over records and read back. As the
 * expected layouts show, the first record carries the status, the tick and two body bytes, and
 * each continuation record carries six more. A sysex body ends in 0xF7, which is added when
 * missing. Text ends with a zero byte, so text that exactly fills its records needs one more,
 * empty record.
 */
#include <gtest/gtest.h>

#include <string>

#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(MultiRecord, SystemExclusiveLayout) {
    // Two bytes fit the first record and six fit one continuation, so {1..7, 0xF7} takes two
    // records and one byte more takes three.
    const struct {
        Bytes body;
        Events expected;
    } cases[] = {
        {{0x7E, 0xF7}, {makeRecord(kStatusSysex, 77, 0x7E, 0xF7)}},
        {{0xF7}, {makeRecord(kStatusSysex, 77, 0xF7, 0)}},
        {{0x41, 0x10, 0xF7}, {makeRecord(kStatusSysex, 77, 0x41, 0x10), EventRecord{{0xF7, 0, 0, 0, 0, 0}}}},
        {{1, 2, 3, 4, 5, 6, 7, 0xF7},
         {makeRecord(kStatusSysex, 77, 1, 2), EventRecord{{3, 4, 5, 6, 7, 0xF7}}}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 0xF7},
         {makeRecord(kStatusSysex, 77, 1, 2), EventRecord{{3, 4, 5, 6, 7, 8}}, EventRecord{{0xF7, 0, 0, 0, 0, 0}}}},
        // A missing closing byte is added; a stray status byte ends the message.
        {{1, 2, 3}, {makeRecord(kStatusSysex, 77, 1, 2), EventRecord{{3, 0xF7, 0, 0, 0, 0}}}},
        {{1, 0x90, 3, 0xF7}, {makeRecord(kStatusSysex, 77, 1, 0xF7)}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sameRecords(sysexRecords(77, c.body), c.expected)) << c.body.size() << " bytes";
    }
}

TEST(MultiRecord, TextLayout) {
    // Text ends at a zero byte or at a byte above 0x7F. "Cut\0here" keeps "Cut", and "Hi\xE9there"
    // keeps "Hi" plus an empty record for its terminator.
    const struct {
        std::string text;
        Events expected;
    } cases[] = {
        {"", {makeRecord(kStatusText, 5, 0, 0)}},
        {"A", {makeRecord(kStatusText, 5, 'A', 0)}},
        {"AB", {makeRecord(kStatusText, 5, 'A', 'B'), EventRecord{}}},
        {"Seven!!", {makeRecord(kStatusText, 5, 'S', 'e'), EventRecord{{'v', 'e', 'n', '!', '!', 0}}}},
        {"Eight!!!",
         {makeRecord(kStatusText, 5, 'E', 'i'), EventRecord{{'g', 'h', 't', '!', '!', '!'}}, EventRecord{}}},
        {std::string("Cut\0here", 8), {makeRecord(kStatusText, 5, 'C', 'u'), EventRecord{{'t', 0, 0, 0, 0, 0}}}},
        {"Hi\xE9there", {makeRecord(kStatusText, 5, 'H', 'i'), EventRecord{}}},
    };
    for (const auto& c : cases) EXPECT_TRUE(sameRecords(textRecords(5, c.text), c.expected)) << c.text;
    // Text is cut to kMaxTextLength. The first record takes two characters, and each further
    // record takes six of the rest plus the terminator; the + 5 rounds that count up.
    EXPECT_EQ(textRecords(0, std::string(500, 'z')).size(), 1u + (kMaxTextLength + 1 - 2 + 5) / 6);
}

TEST(MultiRecord, ReadBackWhatWasWrittenFromAChain) {
    ChainFixture f;
    // 700 bytes cycling through 0 to 127, so each stays a data byte, closed by 0xF7.
    Bytes longBody(700);
    for (size_t i = 0; i < longBody.size(); ++i) longBody[i] = uint8_t(i % 128);
    longBody.back() = 0xF7;
    const Bytes bodies[] = {{0xF7}, {0x7E, 0xF7}, {0x41, 0x10, 0xF7}, {1, 2, 3, 4, 5, 6, 7, 0xF7}, longBody};
    const std::string texts[] = {"", "A", "Seven!!", "Eight!!!", std::string(kMaxTextLength, 'q')};
    Events events;
    for (const Bytes& b : bodies) {
        Events r = sysexRecords(10, b);
        events.insert(events.end(), r.begin(), r.end());
    }
    for (const std::string& t : texts) {
        Events r = textRecords(20, t);
        events.insert(events.end(), r.begin(), r.end());
    }
    EventRecord* p = f.writeTrack(0, 0, events);
    for (const Bytes& b : bodies) {
        EXPECT_EQ(readSysex(f.state, p), b);
        // nextEvent skips a message's continuation records, so the walk reaches the end record
        // after the last text.
        p = nextEvent(f.state, p);
    }
    for (const std::string& t : texts) {
        EXPECT_EQ(readText(f.state, p), t);
        p = nextEvent(f.state, p);
    }
    EXPECT_EQ(p->status(), kStatusEndOfTrack);
    EXPECT_TRUE(poolConsistent(f.state));
}

TEST(MultiRecord, DamagedMessageStillReadsAsAWholeOne) {
    ChainFixture f;
    // The message's records end without a closing byte.
    EventRecord* p = f.writeTrack(0, 0, {makeRecord(kStatusSysex, 0, 1, 2), EventRecord{{3, 4, 5, 6, 7, 8}}, noteOn(1, 60)});
    // Reading stops at the following note-on and returns the body with the missing closing byte
    // added.
    EXPECT_EQ(readSysex(f.state, p), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0xF7}));
}

}  // namespace
