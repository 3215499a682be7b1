/*
 * Runs the built tavelo-cli binary with bad record arguments and checks its exit status, its
 * message where one is expected, and that the output song file never appears; without the binary
 * the test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/cli_run.h"

namespace {

TEST(CliRecord, RefusesWrongArgumentsAndUnknownInputsWithoutWritingTheSong) {
    const std::string cli = std::string(TAVELO_BINARY_DIR) + "/tavelo-cli";
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "tavelo-cli not built";
    const std::string out = (std::filesystem::temp_directory_path() / "tavelo_record_refused.sng").string();
    // Removed first, so a file left by an earlier run cannot fail the existence check.
    std::filesystem::remove(out);
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Status 2 for malformed arguments, 1 for a device or file that fails; an empty message checks
    // the status alone.
    const Case cases[] = {
        {"record", 2, ""},
        {"record " + out, 2, ""},
        {"record " + out + " --input x --seconds abc", 2, ""},
        {"record " + out + " --input x --tempo 0", 2, ""},
        {"record " + out + " --input no-such-input-device", 1, "No input device \"no-such-input-device\""},
        // Nothing is recorded into a file that cannot be written.
        {"record /no/such/folder/take.sng --input no-such-input-device", 1,
         "Can't write /no/such/folder/take.sng: No such file or directory"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        if (!c.message.empty()) {
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        }
        // Checked after every case, so even a failing start must leave no file.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
}

}  // namespace
