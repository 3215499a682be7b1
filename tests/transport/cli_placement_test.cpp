/*
 * Checks that the window's Play and the command line's placement of the engine leave the same
 * state for the first tick. Placement gathers the compared fields, and its == and << let EXPECT_EQ
 * compare and print them. Each case plays from the start, records the placement, stops, locates
 * the engine to playbackRange's start, and compares. The song mode is switched between cases, and
 * the first arrangement entry's upbeat is set per case.
 */
#include "cli/song_playback.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/transport/transport_harness.h"
#include "transport/engine_control.h"
#include "transport/song_mode.h"

namespace {

// What a start leaves in the state block for the engine's first tick.
struct Placement {
    uint32_t position;
    int songEntry;
    int ticksPerBeat;
    int beatsPerBar;
    int beatInBar;
    int tickInBeat;
    uint32_t firstTrackPosition;
    const ArrangementEntry* playEntry;
};

// playEntry is compared by address but not printed by <<.
bool operator==(const Placement& a, const Placement& b) {
    return a.position == b.position && a.songEntry == b.songEntry && a.ticksPerBeat == b.ticksPerBeat &&
           a.beatsPerBar == b.beatsPerBar && a.beatInBar == b.beatInBar && a.tickInBeat == b.tickInBeat &&
           a.firstTrackPosition == b.firstTrackPosition && a.playEntry == b.playEntry;
}

std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << "position " << p.position << " entry " << p.songEntry << " beat " << p.beatInBar << "/"
               << p.beatsPerBar << " tick " << p.tickInBeat << "/" << p.ticksPerBeat << " track "
               << p.firstTrackPosition;
}

Placement placement(const SequencerState& state) {
    // Only the first player's entry and trackPosition[0][0] take part.
    return {state.position.load(),         state.songEntry.load(),          state.ticksPerBeat, state.beatsPerBar,
            state.beatInBar,        state.tickInBeat,         state.trackPosition[0][0], state.playEntry[0]};
}

// tavelo-cli and the window's Play place a song identically: in pattern mode, and in song
// mode with the first entry's upbeat reaching back over a signature change.
TEST_F(TransportTest, CliStartsWhereTheWindowsPlayStarts) {
    struct Case {
        bool songMode;
        uint16_t upbeat;
        const char* what;
    };
    const Case cases[] = {
        {false, 0, "pattern mode"},
        {true, 0, "song mode"},
        {true, 192 + 48, "song mode with an upbeat"},
    };
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60)});
    EventRecord* signature = state->activeSignature.firstEvent;
    ASSERT_NE(signature, nullptr);
    // The first signature event becomes 3/8.
    changeSignature(*state, signature, Signature{3, 8});
    for (const Case& c : cases) {
        // The mode toggles only when a case needs the other one: pattern, song, song toggles once.
        if (bool(state->songMode) != c.songMode) ASSERT_TRUE(toggleSongMode(transport)) << c.what;
        arrangementEntry(*state, 0).upbeat = c.upbeat;
        playFromStart(transport);
        const Placement window = placement(*state);
        stopTransport(transport, 0);
        // Locating to the start of playbackRange is the command line's way of placing the song,
        // compared here with what Play left.
        locateEngine(*state, playbackRange(*state).start);
        EXPECT_EQ(placement(*state), window) << c.what;
    }
}

}  // namespace
