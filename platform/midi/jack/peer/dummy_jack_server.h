#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A jackd of the calling process's own on the dummy driver (48 kHz, 256 frames), for tests
// and the timing harness: it can be killed under the library, and it goes when this does.
class DummyJackServer {
public:
    // The server is named after the prefix and this process; options go before the driver.
    explicit DummyJackServer(const std::string& namePrefix, std::vector<std::string> options = {});
    ~DummyJackServer();
    DummyJackServer(const DummyJackServer&) = delete;
    DummyJackServer& operator=(const DummyJackServer&) = delete;

    // Points this process's JACK clients at the server, started or not.
    void makeDefault() const;
    // Makes it the default server and spawns it, its output thrown away.
    bool start();
    // Sends the signal and waits for the server to end.
    void kill(int signal);

private:
    std::string name_;
    std::vector<std::string> options_;
    pid_t pid_ = 0;
};
