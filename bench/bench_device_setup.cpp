#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "bench/timing/dense_song.h"
#include "cli/song_playback.h"
#include "driver/device_names.h"
#include "driver/engine.h"
#include "state/exports.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/midi/synth/synth_backend.h"
#include "transport/engine_control.h"

// OK in MIDI Setup while the dense song (24 tracks of 16ths at 120 bpm) plays on the
// engine's own timer thread: port A on the built-in synthesizer, sounding through the JACK
// server. Six OKs, either unchanged or each moving port A between the synthesizer and
// another JACK client. Counted over them: engine turns longer than the timer period,
// resynchronisations, the time OK waits for the library, and the time from OK to the first
// note heard at the JACK client. Apart from that, port A on a JACK client that goes away
// while the song plays and comes back under the same name: the time from its return to the
// first note it hears. Needs a JACK server (scripts/jack_server.sh start).

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOks = 6;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

size_t noteOns(const JackTestClient& peer) {
    size_t n = 0;
    for (const JackTestClient::Received& r : peer.received()) n += (r.bytes[0] & 0xF0) == 0x90 && r.bytes.size() == 3 && r.bytes[2];
    return n;
}

void setName(char (&field)[kDeviceNameLength], const std::string& name) {
    std::fill(std::begin(field), std::end(field), '\0');
    name.copy(field, kDeviceNameLength - 1);
}

void BM_OkInMidiSetupWhilePlaying(benchmark::State& bench) {
    const bool changePortA = bench.range(0) != 0;
    JackTestClient::silenceJackMessages();
    JackTestClient peer;
    const int16_t synth = outputChoiceByName(midi::synth::kSynthDeviceName);
    if (!peer.ready() || synth < 1) return bench.SkipWithError("needs a JACK server and the SoundFont");
    if (!startLibraryFor(synth, 0)) return bench.SkipWithError("the library did not start");
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    if (!state.midiOutA.load() || !writeDenseSong(state, 2000)) {
        stopLibrary();
        return bench.SkipWithError("the synthesizer did not open");
    }
    playFromStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint32_t resyncs = engineResyncs(), longTurns = engineLongTurns();
    double okMs = 0, firstNoteMs = 0;
    int switches = 0;
    for (auto _ : bench) {
        for (int ok = 0; ok < kOks; ++ok) {
            const bool toPeer = changePortA && ok % 2 == 0;
            if (changePortA) setName(state.portAName, toPeer ? peer.inPortName() : midi::synth::kSynthDeviceName);
            const size_t heard = noteOns(peer);
            const Clock::time_point start = Clock::now();
            reopenDevices(state);
            okMs += msSince(start);
            if (toPeer) {
                while (noteOns(peer) == heard && msSince(start) < 2000) std::this_thread::sleep_for(std::chrono::microseconds(200));
                firstNoteMs += msSince(start);
                ++switches;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    bench.counters["long_turns"] = double(engineLongTurns() - longTurns);
    bench.counters["resyncs"] = double(engineResyncs() - resyncs);
    bench.counters["ok_ms"] = okMs / kOks;
    if (switches) bench.counters["ok_to_first_note_ms"] = firstNoteMs / switches;
    stopLibrary();
}
BENCHMARK(BM_OkInMidiSetupWhilePlaying)->ArgName("change_port_a")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReceiverReturnToFirstNote(benchmark::State& bench) {
    constexpr int kReturns = 5;
    JackTestClient::silenceJackMessages();
    auto peer = std::make_unique<JackTestClient>();
    if (!peer->ready()) return bench.SkipWithError("needs a JACK server");
    const std::string port = peer->inPortName();
    if (!startLibraryFor(outputChoiceByName(port), 0)) return bench.SkipWithError("the library did not start");
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    if (!state.midiOutA.load() || !writeDenseSong(state, 2000)) {
        stopLibrary();
        return bench.SkipWithError("the JACK client did not open");
    }
    playFromStart();
    double returnMs = 0, worstMs = 0;
    int returns = 0, unheard = 0;
    for (auto _ : bench) {
        for (int i = 0; i < kReturns; ++i) {
            peer.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            peer = std::make_unique<JackTestClient>();
            const Clock::time_point back = Clock::now();
            if (!peer->ready() || peer->inPortName() != port) break;
            while (noteOns(*peer) == 0 && msSince(back) < 3000) std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double ms = msSince(back);
            unheard += noteOns(*peer) == 0;
            returnMs += ms;
            worstMs = std::max(worstMs, ms);
            ++returns;
        }
    }
    if (returns) bench.counters["return_to_first_note_ms"] = returnMs / returns;
    bench.counters["worst_ms"] = worstMs;
    bench.counters["unheard_in_3s"] = unheard;
    stopLibrary();
}
BENCHMARK(BM_ReceiverReturnToFirstNote)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
