#pragma once
#include <memory>
#include <string>
#include <vector>

// A JACK client for tests standing in for another program that only offers ports (a bridge
// to a MIDI interface): MIDI ports of the names given, nothing played or recorded on them.
// Not part of the library.
class JackPortsClient {
public:
    // Ports for the program to send to (JACK inputs) and to listen to (JACK outputs).
    JackPortsClient(const std::string& clientName, const std::vector<std::string>& receivers,
                    const std::vector<std::string>& senders);
    ~JackPortsClient();
    JackPortsClient(const JackPortsClient&) = delete;
    JackPortsClient& operator=(const JackPortsClient&) = delete;

    bool ready() const;  // the client is active with every port
    // Full names ("client:port") of the i-th receiver and sender.
    std::string receiverName(size_t i) const;
    std::string senderName(size_t i) const;
    // Whether any port is connected to the i-th receiver or sender.
    bool receiverConnected(size_t i) const;
    bool senderConnected(size_t i) const;
    // Whether the i-th receiver is connected to the port of that full name.
    bool receiverConnectedTo(size_t i, const std::string& other) const;
    // Undoes a connection between two ports of the server, as jack_disconnect does.
    bool disconnect(const std::string& source, const std::string& destination) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
