/*
 * Acts as a session manager over OSC on a UDP liblo server. Every incoming message goes through
 * one catch-all handler into inbox_, keeping only its path and its string and 32-bit integer
 * arguments. An announce also sets program_, the address later sends go to. The wait functions
 * read inbox_ and, when nothing wanted is there, let the server receive for the remaining time.
 * Handlers therefore run on the calling thread, and inbox_ is only touched there.
 */
#include "tests/session/nsm_peer.h"

#include <chrono>
#include <cstdint>
#include <cstring>

NsmPeer::NsmPeer() : server_(lo_server_new_with_proto(nullptr, LO_UDP, nullptr)) {
    // A null path and type spec match every message, so liblo hands all of them to received.
    lo_server_add_method(server_, nullptr, nullptr, received, this);
}

NsmPeer::~NsmPeer() {
    if (program_) lo_address_free(program_);
    lo_server_free(server_);
}

std::string NsmPeer::url() const {
    char* text = lo_server_get_url(server_);
    std::string url = text;
    free(text);
    return url;
}

int NsmPeer::received(const char* path, const char* types, lo_arg** argv, int argc, lo_message message,
                      void* data) {
    auto& peer = *static_cast<NsmPeer*>(data);
    NsmMessage taken{path, {}, {}};
    for (int i = 0; i < argc; ++i) {
        // Arguments lie on 4-byte boundaries: read their bytes, not the 8-byte-aligned union.
        const char* bytes = reinterpret_cast<const char*>(argv[i]);
        // Types other than 's' and 'i' are skipped, so strings and numbers each keep only their
        // own order.
        if (types[i] == 's') taken.strings.push_back(bytes);
        if (types[i] == 'i') {
            int32_t number;
            std::memcpy(&number, bytes, sizeof number);
            taken.numbers.push_back(number);
        }
    }
    if (taken.path == "/nsm/server/announce") {
        lo_address source = lo_message_get_source(message);
        if (peer.program_) lo_address_free(peer.program_);
        // Copies the source's host and port into an address this peer owns and frees on the next
        // announce or in the destructor.
        peer.program_ = lo_address_new(lo_address_get_hostname(source), lo_address_get_port(source));
    }
    peer.inbox_.push_back(std::move(taken));
    return 0;
}

bool NsmPeer::waitFor(const std::string& path, int timeoutMs, NsmMessage* taken) {
    return waitForFirst([&](const NsmMessage& m) { return m.path == path; }, timeoutMs, taken);
}

bool NsmPeer::next(int timeoutMs, NsmMessage* taken) {
    return waitForFirst([](const NsmMessage&) { return true; }, timeoutMs, taken);
}

bool NsmPeer::waitForFirst(const std::function<bool(const NsmMessage&)>& wanted, int timeoutMs, NsmMessage* taken) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
            // Oldest first: the first wanted message is copied out and removed, and returning
            // right after erase avoids using the invalidated iterator.
            if (!wanted(*it)) continue;
            if (taken) *taken = *it;
            inbox_.erase(it);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Waits at most the time left; any message that arrives is appended by received and
        // checked on the next pass.
        lo_server_recv_noblock(server_, int(left.count()));
    }
}

lo_message NsmPeer::build(const std::vector<std::string>& strings) const {
    lo_message message = lo_message_new();
    for (const std::string& s : strings) lo_message_add_string(message, s.c_str());
    return message;
}

void NsmPeer::send(const std::string& path, const std::vector<std::string>& strings) {
    lo_message message = build(strings);
    // Sending from server_ lets the program's replies come back to this peer's socket.
    lo_send_message_from(program_, server_, path.c_str(), message);
    lo_message_free(message);
}

void NsmPeer::sendAsStranger(const std::string& path, const std::vector<std::string>& strings) {
    // A fresh socket, so the message arrives from a port other than the one the announce was
    // answered from.
    lo_server stranger = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    lo_message message = build(strings);
    lo_send_message_from(program_, stranger, path.c_str(), message);
    lo_message_free(message);
    lo_server_free(stranger);
}
