#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/midi/numbered_names.h"

namespace {

using Names = std::vector<std::string>;

// Identical interfaces are told apart by their place in the system's list; names that are
// distinct already stay as they are.
TEST(NumberedNames, AlikeNamesNumberedInListOrder) {
    const std::string usb = "USB MIDI Interface:USB MIDI Interface MIDI 1";
    const struct {
        Names listed;
        Names shown;
    } cases[] = {
        {{}, {}},
        {{"A:x", "B:y"}, {"A:x", "B:y"}},
        {{usb, usb}, {usb, usb + " (2)"}},
        {{usb, "Other:z", usb, usb}, {usb, "Other:z", usb + " (2)", usb + " (3)"}},
        // a device that is itself called "… (2)" keeps its name; the twin takes the next number
        {{"X", "X", "X (2)"}, {"X", "X (3)", "X (2)"}},
        {{"X (2)", "X", "X", "X"}, {"X (2)", "X", "X (3)", "X (4)"}},
        {{"X (2)", "X (2)"}, {"X (2)", "X (2) (2)"}},
    };
    for (const auto& c : cases) {
        const Names shown = midi::numberedNames(c.listed);
        EXPECT_EQ(shown, c.shown) << ::testing::PrintToString(c.listed);
        std::vector<std::string> sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each name once";
    }
}

}  // namespace
