#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/song_playback.h"
#include "cli/wav_file.h"
#include "driver/device_names.h"
#include "state/exports.h"
#include "driver/output.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/sound_module.h"
#include "platform/midi/timer.h"

// `render SONG OUT.wav`: the engine runs on a simulated clock as fast as it can; what it
// sends to ports A and B goes, with its stamps, into the built-in synthesizer's offline
// renderer.

namespace {

constexpr uint32_t kSampleRate = 44100;
// Rendering a tenth of a second at once lets the synthesizer's threads work in long
// stretches.
constexpr uint32_t kChunkMs = 100;
constexpr uint32_t kTailMs = 2000;  // notes ring out after the last event
constexpr uint32_t kLongestSongMs = 4 * 3600 * 1000;
constexpr char kRenderA[] = "Render A";
constexpr char kRenderB[] = "Render B";

uint32_t simulatedMs = 1000;

// Whether two names reach one existing file (a link, another spelling of the folder).
bool sameFile(const char* a, const char* b) {
    struct stat first {}, second {};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
uint32_t simulatedClock() { return simulatedMs; }

struct Renderer {
    std::unique_ptr<midi::OfflineRenderer> synth;
    WavFile* wav = nullptr;
    uint32_t startMs = 0;
    std::vector<float> left, right;

    uint64_t sampleOf(uint64_t stampUs) const {
        const int64_t since = int64_t(stampUs) - int64_t(startMs) * 1000;
        return since <= 0 ? 0 : uint64_t(since) * kSampleRate / 1000000;
    }

    // Hands what the engine sent to the synthesizer and renders up to the present: every
    // message still to come is stamped later than now.
    void advance() {
        for (const midi::loopback::SentMessage& message : midi::loopback::sentMessages())
            synth->play(sampleOf(message.stampUs), message.device == kRenderB ? 1 : 0, message.bytes.data(),
                       message.bytes.size());
        midi::loopback::clearSent();
        const uint64_t upTo = sampleOf(stampAtMs(simulatedMs).us);
        if (upTo <= synth->renderedFrames()) return;
        const uint32_t frames = uint32_t(upTo - synth->renderedFrames());
        left.resize(frames);
        right.resize(frames);
        synth->render(left.data(), right.data(), frames);
        wav->write(left.data(), right.data(), frames);
    }

    void runFor(SequencerState& state, uint32_t ms) {
        for (uint32_t passed = 0; passed < ms; passed += kChunkMs) chunk(state);
    }

    // The engine is called at least every output latency: a longer gap would count as a stall
    // it resynchronises past, dropping the notes of the gap.
    void chunk(SequencerState& state) {
        for (uint32_t passed = 0; passed < kChunkMs; passed += kOutputLatencyMs) {
            simulatedMs += kOutputLatencyMs;
            TIMEFUNC(state.timerId.load(), 0, 0, 0, 0);
        }
        advance();
    }
};

}  // namespace

int renderCommand(int argc, char** argv) {
    if (argc != 2) return 2;
    if (sameFile(argv[0], argv[1])) {
        std::fprintf(stderr, "Can't render %s into itself: name another file for the sound\n", argv[0]);
        return 2;
    }
    const auto wallStart = std::chrono::steady_clock::now();
    const midi::SoundModule* sound = midi::soundModule();
    if (!sound) {
        std::fprintf(stderr, "Can't load the sound systems (libtav_sound.so)\n");
        return 1;
    }
    Renderer renderer;
    renderer.synth = sound->makeOfflineSynth();
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    if (!renderer.synth->open(sound->soundFont(), kSampleRate, cores)) {
        std::fprintf(stderr, "Can't load the SoundFont %s\n", sound->soundFont().c_str());
        return 1;
    }
    midi::loopback::setDevices({kRenderA, kRenderB}, {});
    midi::setTimerMode(midi::TimerMode::manual);
    midi::setClockSource(simulatedClock);
    const int16_t portA = outputChoiceByName(kRenderA);
    const int16_t portB = outputChoiceByName(kRenderB);
    if (!startLibraryFor(portA, portB)) return 1;
    // The song is read whole before OUT is touched.
    if (!loadLibrarySong(argv[0])) {
        stopLibrary();
        return 1;
    }
    WavFile wav(argv[1], kSampleRate);
    if (!wav.ok()) {
        std::fprintf(stderr, "Can't create %s: %s\n", argv[1], wav.errorText().c_str());
        stopLibrary();
        return 1;
    }
    renderer.wav = &wav;

    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    const uint32_t lastTick = playFromStart(&renderer.startMs);
    while (!playbackOver(state, lastTick) && simulatedMs - renderer.startMs < kLongestSongMs) renderer.chunk(state);
    state.releaseAllRequest.store(1);
    renderer.runFor(state, kTailMs + kOutputLatencyMs);
    stopLibrary();
    midi::loopback::setDevices({}, {});

    const double seconds = double(renderer.synth->renderedFrames()) / kSampleRate;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!wav.finish()) {
        std::fprintf(stderr, "Can't write %s: %s\n", argv[1], wav.errorText().c_str());
        return 1;
    }
    std::printf("rendered %.1f s in %.2f s (%.0fx real time)\n", seconds, wall, wall > 0 ? seconds / wall : 0.0);
    return 0;
}
