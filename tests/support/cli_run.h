#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

// tavelo-cli from the build folder run with the arguments: its exit status and what it
// printed on stdout and stderr together.
struct CliRun {
    int status;
    std::string output;
};

inline CliRun runCli(const std::string& arguments) {
    const std::string command = std::string(TAVELO_BINARY_DIR) + "/tavelo-cli " + arguments + " 2>&1";
    CliRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
