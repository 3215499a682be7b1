#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

// A program's exit status and what it printed (runCli: tavelo-cli from the build folder with
// the arguments, stdout and stderr together).
struct CliRun {
    int status;
    std::string output;
};

// A shell command line run to its end: its exit status and everything it printed.
inline CliRun runCommand(const std::string& commandLine) {
    CliRun run{-1, {}};
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline CliRun runCli(const std::string& arguments) {
    return runCommand(std::string(TAVELO_BINARY_DIR) + "/tavelo-cli " + arguments + " 2>&1");
}
