/*
 * Opens a JACK client that only registers MIDI ports. The constructor joins an already running
 * server and never starts one. It then registers the receivers as inputs and the senders as
 * outputs, in the given order, and activates the client. ready is true only if every one of those
 * steps succeeded. The accessors index ports by that same order. For an index past the registered
 * ports they return an empty name or false, so a test can query them even when registration
 * stopped early.
 */
#include "platform/midi/jack/peer/jack_ports_client.h"

#include <jack/jack.h>

struct JackPortsClient::State {
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> receivers;
    std::vector<jack_port_t*> senders;
    bool ready = false;
};

namespace {

bool registerAll(jack_client_t* client, const std::vector<std::string>& names, unsigned long flags,
                 std::vector<jack_port_t*>& ports) {
    for (const std::string& name : names) {
        jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
        // Stops at the first name JACK refuses; ports already registered stay in the vector, and
        // later names are not tried.
        if (!port) return false;
        ports.push_back(port);
    }
    return true;
}

std::string nameOf(const std::vector<jack_port_t*>& ports, size_t i) {
    // jack_port_name gives the full "client:port" name.
    return i < ports.size() ? jack_port_name(ports[i]) : "";
}

bool connected(const std::vector<jack_port_t*>& ports, size_t i) {
    // jack_port_connected returns the number of connections, so any positive count means
    // connected.
    return i < ports.size() && jack_port_connected(ports[i]) > 0;
}

}  // namespace

JackPortsClient::JackPortsClient(const std::string& clientName, const std::vector<std::string>& receivers,
                                 const std::vector<std::string>& senders)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    jack_status_t status{};
    s.client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!s.client) return;
    // The && chain short-circuits: if a receiver is refused, the senders and activation are
    // skipped. ready stays false, but the client stays open and the destructor closes it.
    s.ready = registerAll(s.client, receivers, JackPortIsInput, s.receivers) &&
              registerAll(s.client, senders, JackPortIsOutput, s.senders) && jack_activate(s.client) == 0;
}

JackPortsClient::~JackPortsClient() {
    if (state_->client) jack_client_close(state_->client);
}

bool JackPortsClient::ready() const { return state_->ready; }
std::string JackPortsClient::receiverName(size_t i) const { return nameOf(state_->receivers, i); }
std::string JackPortsClient::senderName(size_t i) const { return nameOf(state_->senders, i); }
bool JackPortsClient::receiverConnected(size_t i) const { return connected(state_->receivers, i); }
bool JackPortsClient::senderConnected(size_t i) const { return connected(state_->senders, i); }
bool JackPortsClient::receiverConnectedTo(size_t i, const std::string& other) const {
    return i < state_->receivers.size() && jack_port_connected_to(state_->receivers[i], other.c_str()) != 0;
}
bool JackPortsClient::disconnect(const std::string& source, const std::string& destination) const {
    return state_->client && jack_disconnect(state_->client, source.c_str(), destination.c_str()) == 0;
}
