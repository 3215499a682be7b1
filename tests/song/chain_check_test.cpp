/*
 * Tests chainFault, which walks a written chain and returns a description of the first fault among
 * the rules chosen by a bit mask, or an empty string when it finds none. Each case writes its
 * records into a fresh ChainFixture and looks only for a fragment of the description, so wording
 * around the fragment can change without breaking the test. Cases that leave a rule out of the
 * mask show that its fault then goes unreported.
 */
#include <gtest/gtest.h>

#include <string>

#include "song/chain_check.h"
#include "tests/support/chain_fixture.h"

namespace {

// One table row: the records to write, the rule mask to check them against, and the expected fault
// fragment.
struct CheckCase {
    const char* name;
    Events records;
    unsigned rules;
    const char* fault;  // a part of the description, "" for a sound chain
};

TEST(ChainCheck, FindsTheFirstFaultOfEachRule) {
    // In the lone note-off case, channel argument 2 is reported as channel 3, so descriptions
    // count channels from 1. A velocity-0 note-on counts as ending its note, and a note may end at
    // the tick where the next note of its key begins.
    const std::vector<CheckCase> cases = {
        {"sound notes and a message", joined({{noteOn(10, 60), controller(10, 7, 1), noteOff(20, 60)},
                                              sysexRecords(20, std::vector<uint8_t>{1, 2, 3, 4, 0xF7}),
                                              {noteOn(20, 60), noteOff(30, 60)}}),
         kAllChainRules, ""},
        {"a note ending where the next note of its key begins", {noteOn(10, 60), noteOff(20, 60), noteOn(20, 60), noteOff(30, 60)},
         kAllChainRules, ""},
        {"a zero-length note alone", {noteOn(10, 60), noteOff(10, 60)}, kAllChainRules, ""},
        {"a tick falls", {controller(20, 7, 1), controller(10, 7, 2)}, kAllChainRules, "tick 10 after an event at tick 20"},
        {"a tick falls behind a message", joined({sysexRecords(30, std::vector<uint8_t>{1, 2, 3, 0xF7}), {controller(10, 7, 2)}}),
         kAllChainRules, "tick 10 after"},
        {"the note-off after the next note's note-on", {noteOn(10, 60), noteOn(20, 60), noteOff(20, 60), noteOff(30, 60)},
         kAllChainRules, "note-off of key 60 channel 1 at tick 20 comes after a note-on"},
        {"the same with an event between", {noteOn(10, 60), noteOn(20, 60), controller(20, 7, 1), noteOff(20, 60), noteOff(30, 60)},
         kAllChainRules, "at tick 20 comes after"},
        {"other channels and keys do not count", {noteOn(10, 60), noteOn(20, 60, 100, 1), noteOn(20, 61), noteOff(20, 60),
                                                   noteOff(30, 60, 1), noteOff(30, 61)},
         kAllChainRules, ""},
        {"order rule off", {noteOn(10, 60), noteOn(20, 60), noteOff(20, 60), noteOff(30, 60)}, kRuleTimeOrder | kRuleNotePairs, ""},
        {"a lone note-off", {controller(5, 7, 1), noteOff(20, 61, 2)}, kAllChainRules, "note-off of key 61 channel 3 at tick 20 has no note-on"},
        {"a note-on without note-off", {noteOn(10, 60), noteOn(15, 62), noteOff(20, 60)}, kAllChainRules,
         "note-on of key 62 channel 1 at tick 15 has no note-off"},
        {"a velocity-0 note-on ends a note", {noteOn(10, 60), makeRecord(0x90, 20, 60, 0)}, kAllChainRules, ""},
        {"pairs not asked for", {noteOff(20, 61), noteOn(30, 60)}, kRuleTimeOrder | kRuleOffBeforeOn, ""},
        {"time order not asked for", {controller(20, 7, 1), controller(10, 7, 2)}, kRuleNotePairs, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no case sees blocks or tracks left by another.
        ChainFixture f;
        EventRecord* first = f.writeTrack(0, 0, c.records);
        const std::string fault = chainFault(f.state, first, c.rules);
        // An empty fragment demands an exactly empty result; otherwise the whole fault text is
        // printed when the fragment is not found in it.
        if (*c.fault == 0)
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

TEST(ChainCheck, AnEmptyChainIsSound) {
    ChainFixture f;
    EventRecord* first = f.writeTrack(0, 0, {});
    // Called without a mask, so the default rules apply to a chain written from no records.
    EXPECT_EQ(chainFault(f.state, first), "");
}

}  // namespace
