// The typed form of system-exclusive messages and the rewrite of multi-record events in
// place: faults and their places, records taken and given back, the pool's accounting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/sysex_entry.h"
#include "dialogs/sysex_parse.h"
#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// The position is the index of the character where the fault lies, or -1 for valid text. For
// example, the space in "F0 43 F7" is at index 2, the third digit of "433" at index 5 and "80",
// which is not a data byte, starts at index 3.
TEST(ParseSysex, FaultsAreFoundAtTheirCharacter) {
    struct {
        const char* text;
        int result;
        int position;
    } cases[] = {
        {"F0,43,10,4C,00,00,7E,00,F7", kSysexValid, -1},
        {"f0,43,10,4c,0,0,7e,0,f7", kSysexValid, -1},
        {"F0 43 F7", kSysexSyntax, 2},
        {"F0,,43,F7", kSysexSyntax, 3},
        {"F0,433,F7", kSysexSyntax, 5},
        {"F0,4G,F7", kSysexSyntax, 4},
        {"F0,80,F7", kSysexDataByte, 3},
        {"F0,01,90,02,A0,F7", kSysexDataByte, 12},
        {"43,F7", kSysexNoStart, 0},
        {",F0,F7", kSysexNoStart, 0},
        {"F0,43", kSysexNoEnd, 3},
        {"F0,43,F7,", kSysexNoEnd, 7},
        {"", kSysexNoStart, 0},
    };
    for (const auto& c : cases) {
        // The text is copied because parseSysex may rewrite it, as the next test shows.
        std::string text = c.text;
        SysexParse parse = parseSysex(text);
        EXPECT_EQ(parse.result, c.result) << c.text;
        EXPECT_EQ(parse.errorPosition, c.position) << c.text;
    }
}

TEST(ParseSysex, OneDigitItemsAreBytesAndTheTextIsUpperCased) {
    std::string text = "f0,43,10,4c,0,0,7e,0,f7";
    SysexParse parse = parseSysex(text);
    ASSERT_EQ(parse.result, kSysexValid);
    // The text is upper-cased in place but keeps its one-digit items; sysexText writes every byte
    // with two digits.
    EXPECT_EQ(text, "F0,43,10,4C,0,0,7E,0,F7");
    EXPECT_EQ(parse.bytes, (std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
    EXPECT_EQ(sysexText(parse.bytes), "F0,43,10,4C,00,00,7E,00,F7");
}

TEST(ParseSysex, MoreThanAThousandBytesAreTooLong) {
    std::string text = "F0";
    // F0, 999 data bytes and F7 make 1001 bytes, one more than the limit.
    for (int i = 0; i < 999; ++i) text += ",01";
    text += ",F7";
    SysexParse parse = parseSysex(text);
    EXPECT_EQ(parse.result, kSysexTooLong);
    EXPECT_EQ(std::string(sysexParseMessage(parse.result)), "Entered sysex string is too long!");
    std::string fits = "F0";
    // With 998 data bytes the message has exactly 1000 bytes and is accepted.
    for (int i = 0; i < 998; ++i) fits += ",01";
    fits += ",F7";
    EXPECT_EQ(parseSysex(fits).bytes.size(), 1000u);
}

// A chain with a message between two controllers, rewritten to other lengths.
TEST(RewriteMultiRecord, RecordsAreTakenAndGivenBackAsTheContentsNeed) {
    ChainFixture fixture;
    SequencerState& state = fixture.state;
    const uint8_t two[] = {0x7E, 0xF7};
    const uint8_t three[] = {0x7E, 0x01, 0xF7};
    // The message at tick 200 sits between controllers at ticks 100 and 300; writeTrack returns
    // the track's first record.
    EventRecord* first = fixture.writeTrack(0, 0, joined({{controller(100, 7, 1)}, sysexRecords(200, two), {controller(300, 7, 2)}}));
    TrackSlot& slot = fixture.slot(0, 0);
    EventRecord* message = nextEvent(state, first);
    ASSERT_EQ(eventLength(state, message), 1) << "two bytes after F0 fit in the first record";

    // The result is the change in block count, which the caller adds to the track slot so the
    // pool's accounting stays in step.
    std::optional<int> blocks = rewriteMultiRecord(state, message, sysexRecords(200, three));
    ASSERT_TRUE(blocks);
    slot.blockCount = uint16_t(slot.blockCount + *blocks);
    EXPECT_EQ(eventLength(state, message), 2);
    EXPECT_EQ(readSysex(state, message), (std::vector<uint8_t>{0x7E, 0x01, 0xF7}));
    EXPECT_TRUE(poolConsistent(state));

    blocks = rewriteMultiRecord(state, message, sysexRecords(200, two));
    ASSERT_TRUE(blocks);
    slot.blockCount = uint16_t(slot.blockCount + *blocks);
    EXPECT_EQ(eventLength(state, message), 1);
    // The neighbouring events keep their ticks after the message shrinks back.
    EXPECT_EQ(chainTicks(state, first), (std::vector<uint32_t>{100, 200, 300}));
    EXPECT_TRUE(poolConsistent(state));
}

TEST(RewriteMultiRecord, ATextOfTwoHundredCharactersTakesThirtyFiveRecords) {
    ChainFixture fixture;
    SequencerState& state = fixture.state;
    EventRecord* first = fixture.writeTrack(0, 0, joined({textRecords(200, "twenty characters!!!"), {controller(300, 7, 2)}}));
    TrackSlot& slot = fixture.slot(0, 0);
    // Twenty characters fill the first record and four continuations.
    EXPECT_EQ(eventLength(state, first), 5) << "four continuations";
    std::optional<int> blocks = rewriteMultiRecord(state, first, textRecords(200, "short"));
    ASSERT_TRUE(blocks);
    slot.blockCount = uint16_t(slot.blockCount + *blocks);
    // The five characters and the terminating 0 fit in a single continuation.
    EXPECT_EQ(eventLength(state, first), 2) << "five characters and the 0 need one continuation";
    const std::string longest(kMaxTextLength, 'x');
    blocks = rewriteMultiRecord(state, first, textRecords(200, longest));
    ASSERT_TRUE(blocks);
    slot.blockCount = uint16_t(slot.blockCount + *blocks);
    // Text of the greatest allowed length takes 35 records.
    EXPECT_EQ(eventLength(state, first), 35);
    EXPECT_EQ(readText(state, first), longest);
    EXPECT_TRUE(poolConsistent(state));
}

TEST(RewriteMultiRecord, APoolWithoutBlocksLeavesTheEvent) {
    ChainFixture fixture;
    SequencerState& state = fixture.state;
    EventRecord* first = fixture.writeTrack(0, 0, joined({textRecords(200, "a"), controllers(30, 300)}));
    // Only one block is left free, which is too few for the longest text.
    fixture.occupyAllBut(1);
    const Events before = chainRecords(state, first);
    // Without enough blocks the rewrite returns no value, and the event's records must stay as
    // they were.
    EXPECT_FALSE(rewriteMultiRecord(state, first, textRecords(200, std::string(kMaxTextLength, 'y'))));
    EXPECT_TRUE(sameRecords(chainRecords(state, first), before));
}

}  // namespace
