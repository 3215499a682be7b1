/*
 * Runs startEngine, the program's start-up path, on the LifecycleTest fixture and checks what it
 * builds beyond the library's init: the memory segments, the conductor chains, the track enables
 * and the first play entry. startEngine starts the library without the fixture's init, so each
 * test sets initialised itself so that TearDown still runs cleanup. The settings callback runs
 * after the program defaults are set and before the library starts, as faderSeen reading 7 shows.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include "tests/driver/lifecycle_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

using StartupTest = LifecycleTest;

TEST_F(StartupTest, DefaultMemoryGivesTheAboutBoxCount) {
    EngineStart start = startEngine({});
    initialised = true;
    ASSERT_EQ(start.error, 0);
    EXPECT_EQ(start.state, GET_POINTER_TO_DLL_DATA());
    EXPECT_EQ(state->segmentsRequested, 10);
    // Ten segments less the three blocks of the conductor chains.
    EXPECT_EQ(freeEvents(*state), 102304u);
    EXPECT_TRUE(poolConsistent(*state));
    for (const ConductorHeader* chain : {&state->tempoTrack, &state->signatureTrack, &state->defaultSignature})
        EXPECT_EQ(chain->blockCount, 1);
    // The active signature starts as the default signature's chain.
    EXPECT_EQ(state->activeSignature.firstEvent, state->defaultSignature.firstEvent);
    for (auto& player : state->trackEnabled)
        for (uint8_t enabled : player) EXPECT_EQ(enabled, 1);
    EXPECT_EQ(state->playEntry[0], state->arrangementTable);
    EXPECT_EQ(state->beatsPerBar, 4);
    EXPECT_EQ(state->timerDelayMs, 6);
    EXPECT_EQ(state->faderController, 7);
    EXPECT_EQ(state->clickOn, 1);
}

TEST_F(StartupTest, SettingsReplaceDefaultsBeforeTheLibraryStarts) {
    int16_t faderSeen = 0;
    EngineStart start = startEngine([&](SequencerState& s) {
        faderSeen = s.faderController;
        s.segmentsRequested = 3;
        s.faderController = 11;
        s.portAChoice = outputChoiceByName("Loop A");
        s.inputChoice = inputChoiceByName("Loop In");
    });
    initialised = true;
    ASSERT_EQ(start.error, 0);
    EXPECT_EQ(faderSeen, 7);
    EXPECT_EQ(state->faderController, 11);
    // Three segments less the three conductor-chain blocks, at 32 events a block.
    EXPECT_EQ(freeEvents(*state), (3u * kBlocksPerSegment - 3) * 32);
    EXPECT_EQ(state->deviceMissing.load(), 0);
    EXPECT_TRUE(midi::loopback::isOpen("Loop A"));
}

TEST_F(StartupTest, FailedStartBuildsNoSong) {
    failBuffer(LibraryBuffer::patternTable);
    EngineStart start = startEngine({});
    initialised = true;
    EXPECT_EQ(start.error, 1);
    // With error 1 neither the conductor chains nor the first play entry are built.
    EXPECT_EQ(state->tempoTrack.firstEvent, nullptr);
    EXPECT_EQ(state->playEntry[0], nullptr);
}

TEST(StartupMessages, ErrorTextsByNumber) {
    const struct {
        int16_t error;
        const char* text;
    } cases[] = {
        {1, "Error 1\nCan't allocate memory!"},
        {2, "Error 2\nCan't allocate memory!"},
        {6, "Error 6\nCan't allocate memory!"},
        {7, "Error 7\nYou need to install\nthe Multimedia Timer driver\nin the Control Panel!"},
        {8, "Error 8\nYou need to install\nthe Multimedia Timer driver\nin the Control Panel!"},
    };
    // Errors 1, 2 and 6 share the memory text; 7 and 8 share the timer text.
    for (const auto& c : cases) EXPECT_EQ(libraryErrorText(c.error), c.text);
}

}  // namespace
