#pragma once
#include <functional>
#include <memory>
#include <string>

// The client side of the session manager's protocol (OSC over UDP): announce, open, save,
// dirty and clean. Everything runs on the caller's thread: nothing arrives until poll().
// Only the session manager that NSM_URL names is listened to; messages from any other
// sender are dropped.

struct SessionOpen {
    std::string path;         // the instance's own folder
    std::string displayName;  // what the session manager shows
    std::string clientId;     // unique in the session; the name for sound-server clients
};

struct SessionHooks {
    // Opens or creates the instance under open.path; an empty answer is success, else the
    // reason it failed.
    std::function<std::string(const SessionOpen& open)> open;
    // Saves without questions; the same kind of answer.
    std::function<std::string()> save;
};

struct NsmClient;

struct NsmClientDeleter {
    void operator()(NsmClient* client) const;
};
using NsmClientPointer = std::unique_ptr<NsmClient, NsmClientDeleter>;

// Announces the program to the session manager at url; null when the URL is unusable.
NsmClientPointer announceToSession(const std::string& url, const std::string& applicationName,
                                   const std::string& capabilities, const std::string& executable,
                                   SessionHooks hooks);
// Handles what arrived, waiting up to timeoutMs for the first message.
void pollSession(NsmClient& client, int timeoutMs);
// True once the session manager has sent the instance's folder and it was opened.
bool sessionOpened(const NsmClient& client);
// True once an open failed (the reason went to the session manager).
bool sessionOpenFailed(const NsmClient& client);
// True when the session manager refused the announcement (the program runs on without it).
bool sessionRefused(const NsmClient& client);
// Tells the session manager whether the song has unsaved changes; sent only on a change.
void tellDirty(NsmClient& client, bool dirty);

// The session manager's address from the environment ("" when the program runs alone).
std::string sessionUrl();
