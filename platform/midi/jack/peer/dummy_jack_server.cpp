/*
 * Runs a private jackd on the dummy driver as a child process. The constructor fixes the server
 * name from the prefix and this process's id. start points this process's JACK clients at that
 * name and spawns the server with stdout and stderr sent to /dev/null. kill, which the destructor
 * also runs with SIGTERM, signals the server and reaps it. A pid_ of 0 means no server is running,
 * so kill does nothing then.
 */
#include "platform/midi/jack/peer/dummy_jack_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

DummyJackServer::DummyJackServer(const std::string& namePrefix, std::vector<std::string> options)
    : name_(namePrefix + "-" + std::to_string(getpid())), options_(std::move(options)) {}

DummyJackServer::~DummyJackServer() { kill(SIGTERM); }

void DummyJackServer::makeDefault() const {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    // The dummy driver needs no sound card, so none is reserved.
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
}

bool DummyJackServer::start() {
    makeDefault();
    std::vector<std::string> words = {"jackd", "-n", name_};
    words.insert(words.end(), options_.begin(), options_.end());
    // The driver and its options come last, after the caller's server options, because jackd reads
    // everything after -d as driver options.
    words.insert(words.end(), {"-d", "dummy", "-r", "48000", "-p", "256"});
    std::vector<char*> argv;
    // argv points into the strings held by words, so words must stay alive until the spawn call
    // returns.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp looks for jackd on PATH; a nonzero result means the server never started, and
    // pid_ is reset so kill has nothing to act on.
    const int failed = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) pid_ = 0;
    return pid_ != 0;
}

void DummyJackServer::kill(int signal) {
    if (!pid_) return;
    ::kill(pid_, signal);
    // Blocks until the child has exited, so the server is gone once kill returns.
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}
