// Under a session manager the program announces that it reports unsaved changes and tells
// the manager when the song gains them and when a save or a new song drops them, once each.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <string>
#include <thread>

#include "state/engine_lock.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/session/nsm_peer.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kClearSong = 1201;
constexpr int kAnswerMs = 10000;
constexpr const char* kDirty = "/nsm/client/is_dirty";
constexpr const char* kClean = "/nsm/client/is_clean";

class SessionChangesTest : public ProgramWindowFixture {
protected:
    bool startsInSetUp() const override { return false; }

    void TearDown() override {
        unsetenv("NSM_URL");
        ProgramWindowFixture::TearDown();
    }

    // Started as a session manager starts it; the program waits for its folder while it
    // starts, so the manager answers from a thread of its own.
    void startInSession() {
        setenv("NSM_URL", peer.url().c_str(), 1);
        const std::string instance = folder.path().toStdString() + "/session/Tavelo.nTVLA";
        std::thread manager([&] {
            if (!peer.waitFor("/nsm/server/announce", kAnswerMs, &announce)) return;
            peer.send("/reply", {"/nsm/server/announce", "Welcome", "test manager", ":server-control:"});
            peer.send("/nsm/client/open", {instance, "Tavelo", "nTVLA"});
        });
        window = start();
        manager.join();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(announce.strings.size(), 3u) << "no announcement";
        NsmMessage reply = next();
        ASSERT_EQ(reply.path, "/reply");
        EXPECT_EQ(reply.strings.at(0), "/nsm/client/open");
    }

    // The next message the program sent, whatever it is ("" when none came in time); the
    // window's timers run meanwhile.
    NsmMessage next(int timeoutMs = kAnswerMs) {
        NsmMessage taken;
        if (!QTest::qWaitFor([&] { return peer.next(5, &taken); }, timeoutMs)) return {};
        return taken;
    }

    static void edit(int notes) {
        EngineHalt halt(state());
        ASSERT_NE(storeRecords(state(), 0, 0, noteRun({.count = notes})), nullptr);
    }

    NsmPeer peer;
    NsmMessage announce;
};

TEST_F(SessionChangesTest, TellsTheManagerOnceWhenUnsavedChangesComeAndGo) {
    ASSERT_NO_FATAL_FAILURE(startInSession());
    EXPECT_EQ(announce.strings.at(1), ":dirty:");
    EXPECT_EQ(next().path, kClean) << "the session's song as opened";

    ASSERT_NO_FATAL_FAILURE(edit(2));
    EXPECT_EQ(next().path, kDirty);
    ASSERT_NO_FATAL_FAILURE(edit(4));
    // Several checks go by while the song stays changed: nothing more is sent.
    QTest::qWait(1500);

    peer.send("/nsm/client/save", {});
    const NsmMessage saved = next();
    EXPECT_EQ(saved.path, "/reply");
    EXPECT_EQ(saved.strings.empty() ? "" : saved.strings[0], "/nsm/client/save");
    EXPECT_EQ(next().path, kClean) << "saved";

    ASSERT_NO_FATAL_FAILURE(edit(3));
    EXPECT_EQ(next().path, kDirty);
    sendMessage(window, Message::Command, kClearSong);
    EXPECT_EQ(next().path, kClean) << "a new song";
    EXPECT_EQ(next(1500).path, "") << "nothing more while the song stays as it is";
}

}  // namespace
