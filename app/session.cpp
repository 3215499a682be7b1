#include "app/session.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/shell_state.h"
#include "app/song_commands.h"
#include "autosave/song_changes.h"
#include "platform/session/nsm_client.h"
#include "platform/ui/system.h"
#include "song/system_texts.h"

namespace {

constexpr char kSessionSongFile[] = "SONG.SNG";
// What the session manager starts again when it reopens the session.
constexpr char kExecutable[] = "tavelo";
constexpr char kCapabilities[] = ":dirty:";
// A session manager answers the announcement at once; a slow one still gets a few seconds.
constexpr auto kOpenWait = std::chrono::seconds(10);
constexpr int kPollMs = 50;
// Unsaved changes are looked for this often; the session manager hears only when they come
// or go.
constexpr uint32_t kChangeCheckMs = 500;

struct Session {
    NsmClientPointer client;
    std::string clientId;
};

Session& session() {
    static Session instance;
    return instance;
}

// The instance's folder becomes the program's: the song, TAVELO.SET and TAVELO.DEV live there.
std::string openAtStart(const SessionOpen& open) {
    // A running program keeps its song and settings where they are.
    if (!shell().sessionSong.empty() || shell().window) return "Tavelo opens one session folder per run, as it starts";
    std::error_code error;
    std::filesystem::create_directories(open.path, error);
    if (!error) std::filesystem::current_path(open.path, error);
    if (error) return "Can't use the folder " + open.path + ": " + error.message();
    shell().sessionSong = (std::filesystem::path(open.path) / kSessionSongFile).string();
    shell().sessionTitle = open.displayName.empty() ? kProgramTitle : open.displayName;
    session().clientId = open.clientId;
    return "";
}

std::string saveForManager() {
    if (!shell().window) return "Tavelo has no song open yet";
    return saveSessionSong(shell().window);
}

}  // namespace

bool joinSession() {
    const std::string url = sessionUrl();
    if (url.empty()) return false;
    session().client = announceToSession(url, kProgramTitle, kCapabilities, kExecutable, {openAtStart, saveForManager});
    if (!session().client) {
        std::fprintf(stderr, "tavelo: NSM_URL %s is no session manager's address\n", url.c_str());
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + kOpenWait;
    NsmClient& client = *session().client;
    while (!sessionOpened(client) && !sessionRefused(client) && !sessionOpenFailed(client) &&
           std::chrono::steady_clock::now() < until)
        pollSession(client, kPollMs);
    if (sessionOpened(client)) return true;
    // The manager heard why; it still gets answers while the program runs outside the session.
    if (sessionOpenFailed(client)) {
        std::fprintf(stderr, "tavelo: the session manager's open failed; running without the session\n");
        return false;
    }
    std::fprintf(stderr, "tavelo: the session manager at %s %s; running without it\n", url.c_str(),
                 sessionRefused(client) ? "refused the program" : "did not answer");
    session().client.reset();
    return false;
}

const std::string& sessionClientId() { return session().clientId; }

bool sessionListening() { return session().client != nullptr; }

void sessionTick(Window*) {
    if (!session().client) return;
    pollSession(*session().client, 0);
    // A box may be open in the middle of a change.
    if (!modalOpen()) tellDirty(*session().client, songChanged(kChangeCheckMs));
}
