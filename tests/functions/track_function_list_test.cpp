// The list the menus, the dispatch, the editors' greying and tavelo-cli take the track
// functions from.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "functions/track_functions.h"
#include "tests/support/cli_run.h"

namespace {

// A verb named twice would reach only the first function that names it; a help place shared
// leaves the help's order to the list.
TEST(TrackFunctionList, NoVerbOrHelpPlaceIsTakenTwice) {
    std::set<std::string> names;
    std::set<int> places;
    for (std::span<const ApplyVerb> function : TrackFunctions::verbs) {
        for (const ApplyVerb& verb : function) {
            EXPECT_TRUE(names.insert(verb.name).second) << verb.name;
            EXPECT_TRUE(places.insert(verb.helpPlace).second) << verb.name;
        }
    }
}

// tavelo-cli finds every verb of the list by its name and shows its own help for it.
TEST(TrackFunctionList, TheCommandLineToolKnowsEveryVerb) {
    for (std::span<const ApplyVerb> function : TrackFunctions::verbs) {
        for (const ApplyVerb& verb : function) {
            const CliRun help = runCli(std::string("apply --help ") + verb.name);
            EXPECT_EQ(help.status, 0) << verb.name;
            const std::string line = std::string("\n  ") + verb.name;
            const size_t at = help.output.find(line);
            ASSERT_NE(at, std::string::npos) << help.output;
            EXPECT_NE(std::string(" \n").find(help.output[at + line.size()]), std::string::npos) << help.output;
            EXPECT_NE(help.output.find(std::string(verb.dialog) + ": "), std::string::npos) << help.output;
            EXPECT_EQ(help.output.find("Functions ("), std::string::npos) << verb.name << ": the whole list shown";
        }
    }
}

}  // namespace
