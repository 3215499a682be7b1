/*
 * Implements the session manager's client protocol over liblo. announceToSession parses the
 * manager's URL into an address, opens a liblo server on the same protocol, registers the open,
 * save and error handlers with the NsmClient as their user data, and sends the announce. Incoming
 * messages are handled only inside pollSession. Each handler first drops anything whose port and
 * host differ from the manager's, then calls the stored hooks and answers with /reply or /error.
 * The handlers set the opened, openFailed and refused flags that the query functions read, and
 * tellDirty reports dirty or clean state only after an open.
 */
#include "platform/session/nsm_client.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Protocol version sent in the announce, as major then minor.
constexpr int kApiMajor = 1;
constexpr int kApiMinor = 2;
// Error code that accompanies every /error answer this client sends.
constexpr int kErrorGeneral = -1;

// Deleters that let unique_ptr release liblo handles with liblo's own free functions.
struct LoAddressDeleter {
    void operator()(lo_address address) const { lo_address_free(address); }
};
struct LoServerDeleter {
    void operator()(lo_server server) const { lo_server_free(server); }
};

}  // namespace

// The handlers get a raw pointer to this struct, and the server that calls them is one of its
// members, so the pointer stays valid for as long as the handlers can run.
struct NsmClient {
    // Where every message is sent, and the reference that fromManager checks each sender against.
    std::unique_ptr<std::remove_pointer_t<lo_address>, LoAddressDeleter> manager;
    // Sends the announce, replies and dirty notices, so the manager sees them all come from the
    // one port it answers to.
    std::unique_ptr<std::remove_pointer_t<lo_server>, LoServerDeleter> server;
    SessionHooks hooks;
    // Set by the first successful open and never cleared afterwards.
    bool opened = false;
    // Set by any failed open and never cleared, even if a later open succeeds.
    bool openFailed = false;
    // Set only by an /error that answers /nsm/server/announce.
    bool refused = false;
    // False until tellDirty has sent a state since the last successful open, so the first call
    // after an open always sends.
    bool dirtyKnown = false;
    bool dirty = false;
};

// Defined here, where NsmClient is complete, so the header can hold the pointer to an incomplete
// type.
void NsmClientDeleter::operator()(NsmClient* client) const { delete client; }

namespace {

bool loopback(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

// One host name or numeric address, resolved: equal addresses, or both on this machine's
// loopback (a manager named by host name may still send from 127.0.0.1).
bool sameHost(const char* a, const char* b) {
    // Zeroed hints accept any address family. SOCK_DGRAM keeps each address from being listed once
    // per socket type.
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* first = nullptr;
    addrinfo* second = nullptr;
    // If either name fails to resolve the answer is false, and the first list is freed before
    // returning.
    if (getaddrinfo(a, nullptr, &hints, &first) != 0) return false;
    if (getaddrinfo(b, nullptr, &hints, &second) != 0) {
        freeaddrinfo(first);
        return false;
    }
    bool same = false;
    // Every pair of resolved addresses is compared until one matches. Addresses are compared only
    // within the same family, and ports are not compared here.
    for (addrinfo* x = first; x && !same; x = x->ai_next) {
        for (addrinfo* y = second; y && !same; y = y->ai_next) {
            if (loopback(x->ai_addr) && loopback(y->ai_addr)) same = true;
            else if (x->ai_family == y->ai_family && x->ai_family == AF_INET)
                same = reinterpret_cast<sockaddr_in*>(x->ai_addr)->sin_addr.s_addr ==
                       reinterpret_cast<sockaddr_in*>(y->ai_addr)->sin_addr.s_addr;
            else if (x->ai_family == y->ai_family && x->ai_family == AF_INET6)
                same = std::memcmp(&reinterpret_cast<sockaddr_in6*>(x->ai_addr)->sin6_addr,
                                   &reinterpret_cast<sockaddr_in6*>(y->ai_addr)->sin6_addr, sizeof(in6_addr)) == 0;
        }
    }
    freeaddrinfo(first);
    freeaddrinfo(second);
    return same;
}

// Whether a message came from the session manager itself.
bool fromManager(const NsmClient& client, lo_message message) {
    // A message without a source address is rejected.
    lo_address source = lo_message_get_source(message);
    if (!source) return false;
    const char* sourcePort = lo_address_get_port(source);
    const char* managerPort = lo_address_get_port(client.manager.get());
    // Ports are compared as strings, so "7777" matches only "7777".
    if (!sourcePort || !managerPort || std::strcmp(sourcePort, managerPort) != 0) return false;
    const char* sourceHost = lo_address_get_hostname(source);
    const char* managerHost = lo_address_get_hostname(client.manager.get());
    // Hosts go through sameHost because one side may be a host name and the other a numeric
    // address.
    return sourceHost && managerHost && sameHost(sourceHost, managerHost);
}

// A string argument. liblo's arguments lie on 4-byte boundaries inside the message, so they
// are read as the bytes they are, never through the 8-byte-aligned union.
const char* argText(const lo_arg* argument) { return reinterpret_cast<const char*>(argument); }

// An empty failure answers /reply with path and success text. Otherwise /error carries path,
// kErrorGeneral and the failure text.
void reply(NsmClient& client, const char* path, const std::string& failure, const char* success) {
    if (failure.empty())
        lo_send_from(client.manager.get(), client.server.get(), LO_TT_IMMEDIATE, "/reply", "ss", path, success);
    else
        lo_send_from(client.manager.get(), client.server.get(), LO_TT_IMMEDIATE, "/error", "sis", path,
                     kErrorGeneral, failure.c_str());
}

// argv holds three strings, as the "sss" type string registered for this path guarantees: folder,
// display name, client id. With no open hook the open fails with "no song to open".
int onOpen(const char*, const char*, lo_arg** argv, int, lo_message message, void* data) {
    auto& client = *static_cast<NsmClient*>(data);
    if (!fromManager(client, message)) return 0;
    SessionOpen open{argText(argv[0]), argText(argv[1]), argText(argv[2])};
    std::string failure = client.hooks.open ? client.hooks.open(open) : "no song to open";
    // A refused second open leaves the first one as it was.
    if (failure.empty()) {
        client.opened = true;
        // Forgets the last reported dirty state, so the next tellDirty call reports to the
        // manager.
        client.dirtyKnown = false;
    } else {
        client.openFailed = true;
    }
    // An answer is sent whether the open succeeded or failed.
    reply(client, "/nsm/client/open", failure, "Song opened");
    return 0;
}

int onSave(const char*, const char*, lo_arg**, int, lo_message message, void* data) {
    auto& client = *static_cast<NsmClient*>(data);
    if (!fromManager(client, message)) return 0;
    // Checked in this order: nothing opened gives "nothing open to save", a missing save hook
    // counts as success, and otherwise the hook's answer is used. So a save before any open is
    // answered with /error.
    std::string failure = !client.opened ? "nothing open to save" : client.hooks.save ? client.hooks.save() : "";
    reply(client, "/nsm/client/save", failure, "Song saved");
    return 0;
}

int onError(const char*, const char*, lo_arg** argv, int, lo_message message, void* data) {
    auto& client = *static_cast<NsmClient*>(data);
    if (!fromManager(client, message)) return 0;
    // Only the refusal of the announce is recorded; every other /error from the manager is
    // ignored.
    if (std::strcmp(argText(argv[0]), "/nsm/server/announce") == 0) client.refused = true;
    return 0;
}

// Installed as the server's error handler; it discards every error it is given.
void ignoreServerError(int, const char*, const char*) {}

}  // namespace

// Returns null if the URL does not parse or no server can be opened. The null port lets liblo
// choose one. It returns right after sending the announce without waiting for an answer, so
// acceptance or refusal only shows after later polls.
NsmClientPointer announceToSession(const std::string& url, const std::string& applicationName,
                                   const std::string& capabilities, const std::string& executable,
                                   SessionHooks hooks) {
    NsmClientPointer client(new NsmClient);
    client->hooks = std::move(hooks);
    client->manager.reset(lo_address_new_from_url(url.c_str()));
    if (!client->manager) return nullptr;
    client->server.reset(lo_server_new_with_proto(nullptr, lo_address_get_protocol(client->manager.get()),
                                                  ignoreServerError));
    if (!client->server) return nullptr;
    lo_server_add_method(client->server.get(), "/nsm/client/open", "sss", onOpen, client.get());
    lo_server_add_method(client->server.get(), "/nsm/client/save", "", onSave, client.get());
    lo_server_add_method(client->server.get(), "/error", "sis", onError, client.get());
    // Announce arguments in order: application name, capabilities, executable, major, minor,
    // process id.
    lo_send_from(client->manager.get(), client->server.get(), LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii",
                 applicationName.c_str(), capabilities.c_str(), executable.c_str(), kApiMajor, kApiMinor,
                 int(getpid()));
    return client;
}

void pollSession(NsmClient& client, int timeoutMs) {
    // State before receiving, so the loop below can tell whether a message just opened or failed
    // an open.
    const bool wasOpened = client.opened;
    const bool hadFailed = client.openFailed;
    // A zero return means nothing arrived within timeoutMs.
    if (lo_server_recv_noblock(client.server.get(), timeoutMs) == 0) return;
    // What follows an open waits for the program the open started (or left outside).
    while (client.opened == wasOpened && client.openFailed == hadFailed &&
           lo_server_recv_noblock(client.server.get(), 0) > 0) {
    }
}

bool sessionOpened(const NsmClient& client) { return client.opened; }

bool sessionOpenFailed(const NsmClient& client) { return client.openFailed; }

bool sessionRefused(const NsmClient& client) { return client.refused; }

// Does nothing before an open. After an open, a state equal to the last one sent is not sent
// again: tellDirty(true) twice sends one is_dirty.
void tellDirty(NsmClient& client, bool dirty) {
    if (!client.opened || (client.dirtyKnown && client.dirty == dirty)) return;
    client.dirtyKnown = true;
    client.dirty = dirty;
    lo_send_from(client.manager.get(), client.server.get(), LO_TT_IMMEDIATE,
                 dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
}

std::string sessionUrl() {
    const char* url = std::getenv("NSM_URL");
    // An unset NSM_URL gives the empty string.
    return url ? url : "";
}
