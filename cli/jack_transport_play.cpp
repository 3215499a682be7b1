/*
 * Ties the play command to the JACK transport. joinJackTransport stores the mode and waits up to
 * kJoinTime for the connected flag, so it must run first. playWithJackTransport then polls every
 * kPoll until an interrupt arrives, the song passes lastTick, or the song ends, and then stops the
 * engine. The mode and the flags are atomics in state.jackTransport, shared with the thread that
 * talks to JACK.
 */
#include "cli/jack_transport_play.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "jack_transport/jack_transport.h"
#include "transport/engine_control.h"

namespace {

constexpr auto kPoll = std::chrono::milliseconds(5);
constexpr auto kJoinTime = std::chrono::seconds(5);
constexpr auto kStopTime = std::chrono::milliseconds(100);  // several periods: the stop reaches the transport

// Set by the SIGINT/SIGTERM handler and read by the polling loop.
std::atomic<bool> interrupted{false};

void interrupt(int) { interrupted.store(true); }

bool follows(const SequencerState& state) { return jackTransportIs(state.jackTransport, JackTransportMode::follow); }

void tellTimebaseTaken(SequencerState& state) {
    if (const char* told = timebaseTakenMessage(timebaseTaken(state))) std::fprintf(stderr, "%s\n", told);
}

}  // namespace

bool joinJackTransport(SequencerState& state, JackTransportMode mode) {
    state.jackTransport.mode.store(uint8_t(mode));
    const auto until = std::chrono::steady_clock::now() + kJoinTime;
    // With no connection after kJoinTime (5 s), the join fails and nothing is played.
    while (!state.jackTransport.connected.load()) {
        if (std::chrono::steady_clock::now() > until) {
            std::fprintf(stderr, "No JACK server answers: the JACK transport can't be followed or led\n");
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    tellTimebaseTaken(state);
    return true;
}

void playWithJackTransport(SequencerState& state, uint32_t lastTick) {
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    // A leader whose timebase another client takes follows on, and leaves the transport to it.
    const bool startedFollowing = follows(state);
    while (!interrupted.load() && state.position.load() <= lastTick && !state.songEnded.load() &&
           !state.endReached.load()) {
        // A stop by another client leaves the follower waiting for the next start.
        tellTimebaseTaken(state);
        // A follower stays in the loop while its engine is stopped, waiting for another client's
        // start. A leader leaves the loop once its engine stops.
        if (!follows(state) && !engineRunning(state)) break;
        state.jackTransport.startReceived.store(0);
        state.jackTransport.stopReceived.store(0);
        state.jackTransport.locateReceived.store(0);
        std::this_thread::sleep_for(kPoll);
    }
    stopEngine(state);
    // startedFollowing was read before the loop, so a leader that became a follower when another
    // client took the timebase leaves the transport running.
    if (startedFollowing) state.jackTransport.stopRequest.store(uint8_t(1));
    std::this_thread::sleep_for(kStopTime);
}
