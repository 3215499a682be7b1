#pragma once
#include <lo/lo.h>

#include <functional>
#include <string>
#include <vector>

// The session manager's side of the protocol, for the tests: it records every message the
// program sends and answers as a session manager would.
struct NsmMessage {
    std::string path;
    std::vector<std::string> strings;
    std::vector<int> numbers;
};

class NsmPeer {
public:
    NsmPeer();
    ~NsmPeer();
    NsmPeer(const NsmPeer&) = delete;
    NsmPeer& operator=(const NsmPeer&) = delete;

    std::string url() const;
    // Waits up to timeoutMs for a message with this path that was not taken before; false
    // when none came.
    bool waitFor(const std::string& path, int timeoutMs, NsmMessage* taken = nullptr);
    // The same for the oldest message not taken, whatever its path.
    bool next(int timeoutMs, NsmMessage* taken);
    // Sends to the program (where its announcement came from).
    void send(const std::string& path, const std::vector<std::string>& strings);
    // The same from a socket of another program on this machine.
    void sendAsStranger(const std::string& path, const std::vector<std::string>& strings);

private:
    static int received(const char* path, const char* types, lo_arg** argv, int argc, lo_message message,
                        void* data);
    bool waitForFirst(const std::function<bool(const NsmMessage&)>& wanted, int timeoutMs, NsmMessage* taken);
    lo_message build(const std::vector<std::string>& strings) const;

    lo_server server_;
    lo_address program_ = nullptr;
    std::vector<NsmMessage> inbox_;
};
