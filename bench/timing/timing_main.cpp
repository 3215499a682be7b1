// tavelo-timing: plays a dense song through the JACK backend into a receiving client while
// another thread edits chains and the client plays keys into the input, and reports how far
// every message lands from the exact grid of the song's tempo map and how long thru takes from the
// input port to port A. Starts a JACK server with the dummy driver when none answers.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/timing/dense_song.h"
#include "cli/jack_transport_play.h"
#include "cli/song_playback.h"
#include "driver/device_names.h"
#include "driver/engine.h"
#include "state/exports.h"
#include "driver/output.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/jack/peer/dummy_jack_server.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/midi/timer.h"
#include "song/transport_frames.h"

namespace {

constexpr double kTicksPerSecondAt120 = 2 * kTicksPerQuarter;
// Keys played into the input, above every key of the song, on a channel thru keeps.
constexpr uint8_t kThruStatus = 0x9F;
constexpr uint8_t kFirstThruKey = 100;
constexpr int kThruKeys = 20;

std::unique_ptr<JackTestClient> connectReceiver(DummyJackServer& server) {
    auto receiver = std::make_unique<JackTestClient>();
    if (receiver->ready()) return receiver;
    if (!server.start()) return nullptr;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        receiver = std::make_unique<JackTestClient>();
        if (receiver->ready()) return receiver;
    }
    return nullptr;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(std::min(double(values.size() - 1), std::ceil(p * double(values.size())) - 1))];
}

void printLine(const char* what, const std::vector<double>& errorsUs) {
    std::printf("%s: p50=%.3f p99=%.3f max=%.3f ms (%zu messages)\n", what, percentile(errorsUs, 0.5) / 1000,
                percentile(errorsUs, 0.99) / 1000, percentile(errorsUs, 1.0) / 1000, errorsUs.size());
}

// How much of the run a stalled machine spoiled: the share within 1 ms.
void printShare(const std::vector<double>& errorsUs) {
    const auto within = std::count_if(errorsUs.begin(), errorsUs.end(), [](double e) { return e <= 1000; });
    std::printf("within 1 ms: %.1f %%\n", errorsUs.empty() ? 0.0 : 100.0 * double(within) / double(errorsUs.size()));
}

// Where late messages were held up: in the engine (into the ring after their due time) or
// in the server (xruns; a period clock running ahead of the real time plays periods before
// the messages due in them have been written).
void printBackendTiming(const midi::jack::OutputTiming& t) {
    std::printf("backend: %llu late of %llu (%llu reached the ring late), worst %.3f ms; %llu dropped; %llu xruns; "
                "period clock up to %.3f ms ahead of and %.3f ms behind real time\n",
                (unsigned long long)t.late, (unsigned long long)t.messages, (unsigned long long)t.lateOnArrival,
                double(t.worstLateUs) / 1000, (unsigned long long)t.dropped, (unsigned long long)t.xruns,
                double(t.clockAheadUs) / 1000, double(t.clockBehindUs) / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    bool leadTransport = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--lead-jack-transport") == 0) {
            leadTransport = true;  // the engine's timing while it also leads the JACK transport
        } else {
            std::fprintf(stderr, "usage: tavelo-timing [--seconds N] [--lead-jack-transport]\n");
            return 2;
        }
    }
    JackTestClient::silenceJackMessages();
    // A private server for the run, started only when none answers; stopped at the end.
    DummyJackServer server("tavelo-timing", {"-S"});
    std::unique_ptr<JackTestClient> receiver = connectReceiver(server);
    if (!receiver) {
        std::fprintf(stderr, "tavelo-timing: no JACK server and none could be started\n");
        return 1;
    }
    // Another client plays keys into the library's input; it must not be the receiver, whose
    // ports would close a loop through the library that JACK delays by a period.
    JackTestClient player;  // before the device lists are taken
    const int16_t portA = outputChoiceByName(receiver->inPortName());
    const int16_t input = player.ready() ? inputChoiceByName(player.outPortName()) : 0;
    if (portA < 1 || input < 1 || !startLibraryFor(portA, 0, input)) {
        std::fprintf(stderr, "tavelo-timing: %s or %s is not among the devices\n", receiver->inPortName().c_str(),
                     player.outPortName().c_str());
        return 1;
    }
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    const uint32_t notes = uint32_t(seconds * kTicksPerSecondAt120 / kSixteenth);
    if (leadTransport && !joinJackTransport(state, JackTransportMode::lead)) {
        stopLibrary();
        return 1;
    }
    if (!state.midiOutA.load() || !writeDenseSong(state, notes)) {
        std::fprintf(stderr, "tavelo-timing: the song could not be set up\n");
        stopLibrary();
        return 1;
    }

    std::atomic<bool> playing{true};
    std::atomic<uint32_t> edits{0};
    std::thread editor([&] {
        for (uint32_t seed = 0; playing.load(); ++seed) {
            if (editUnplayedTrack(state, seed)) edits.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Keys played into the input go through thru to port A while the song plays.
    state.thruOn.store(1);
    state.thruChannel = 16;
    state.thruOffChannel = 17;
    // Microseconds from bar 1 of every note-on and note-off, through the song's tempo map.
    std::vector<double> onGridUs(notes), offGridUs(notes);
    for (uint32_t n = 0; n < notes; ++n) {
        onGridUs[n] = double(frameOfTick(state, kBarOne + n * kSixteenth, 1000000));
        offGridUs[n] = double(frameOfTick(state, kBarOne + n * kSixteenth + kNoteLength, 1000000));
    }
    uint32_t startMs = 0;
    const uint32_t lastTick = playFromStart(&startMs);
    std::vector<int64_t> keysPlayedUs;
    while (!playbackOver(state, lastTick)) {
        const uint8_t key = uint8_t(kFirstThruKey + keysPlayedUs.size() % kThruKeys);
        keysPlayedUs.push_back(player.playAndWait({kThruStatus, key, 100}));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        player.playAndWait({kThruStatus, key, 0});
        std::this_thread::sleep_for(std::chrono::milliseconds(27));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kOutputLatencyMs + 100));
    playing.store(false);
    editor.join();
    stopLibrary();

    // The n-th note-on of a key is due n 16ths after bar 1, its note-off half a 16th later.
    // A note-off with no note of its key sounding is a release by the engine, counted apart.
    const int64_t offsetUs = jackClockOffsetUs();
    std::vector<uint32_t> ons(128), offs(128);
    std::vector<double> gridErrors;
    std::vector<double> thruDelays;
    size_t releases = 0;
    for (const JackTestClient::Received& message : receiver->received()) {
        if (message.bytes.size() != 3 || (message.bytes[0] & 0xE0) != 0x80) continue;
        if (message.bytes[0] == kThruStatus && message.bytes[1] >= kFirstThruKey) {
            // The n-th thru note-on is the n-th key played.
            if (message.bytes[2] > 0 && thruDelays.size() < keysPlayedUs.size())
                thruDelays.push_back(double(message.timeUs - keysPlayedUs[thruDelays.size()]));
            continue;
        }
        const bool on = (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0;
        const int key = message.bytes[1] & 0x7F;
        if (!on && offs[key] >= ons[key]) {
            ++releases;
            continue;
        }
        const uint32_t n = on ? ons[key]++ : offs[key]++;
        if (n >= notes) continue;
        const double gridMs = (on ? onGridUs[n] : offGridUs[n]) / 1000.0;
        const double heardMs = double(message.timeUs - offsetUs) / 1000.0;
        const double idealMs = double(startMs) + kOutputLatencyMs + gridMs;
        gridErrors.push_back(std::fabs(heardMs - idealMs) * 1000.0);
    }
    const size_t expected = size_t(kDenseTracks) * 2 * notes;
    std::printf("%zu of %zu messages arrived, %zu releases besides; %u chain edits meanwhile\n", gridErrors.size(),
                expected, releases, edits.load());
    printShare(gridErrors);
    printBackendTiming(midi::jack::outputTiming());
    printLine("timing", gridErrors);
    printLine("thru", thruDelays);
    std::printf("engine resynchronisations after stalls: %u\n", engineResyncs());
    return gridErrors.size() == expected && thruDelays.size() == keysPlayedUs.size() ? 0 : 1;
}
