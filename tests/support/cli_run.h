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

// A command line started in the background, stdout and stderr together: what it prints is
// read up to a mark while it runs, then to its end.
class RunningCommand {
public:
    explicit RunningCommand(const std::string& commandLine) : pipe_(popen((commandLine + " 2>&1").c_str(), "r")) {}
    ~RunningCommand() {
        if (pipe_) pclose(pipe_);
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    // Reads line by line until the output holds mark; false when the command ended first.
    bool readUntil(const std::string& mark) {
        char line[4096];
        while (pipe_ && output_.find(mark) == std::string::npos && std::fgets(line, sizeof line, pipe_)) output_ += line;
        return output_.find(mark) != std::string::npos;
    }
    // Reads the rest and waits for the end: the exit status and everything printed.
    CliRun finish() {
        CliRun run{-1, output_};
        if (!pipe_) return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe_)) > 0) run.output.append(buffer, n);
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    const std::string& output() const { return output_; }

private:
    FILE* pipe_;
    std::string output_;
};
