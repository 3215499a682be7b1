#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cli/commands.h"
#include "cli/device_choice.h"
#include "cli/record_song_file.h"
#include "cli/song_playback.h"
#include "driver/device_open.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "driver/midi_input_acknowledge.h"
#include "song/timebase.h"
#include "transport/record_store.h"
#include "transport/transport_control.h"

// `record OUT.SNG --input NAME [--seconds N] [--tempo BPM] [--song IN]`: records from the
// input into the current track of the current pattern from bar 1, without a count-in,
// until N seconds have passed or Ctrl+C, stores it as the program does and saves OUT.

namespace {

constexpr auto kUpdate = std::chrono::milliseconds(10);
std::atomic<bool> interrupted{false};

void onInterrupt(int) { interrupted.store(true); }

// Input buffers the library posted back (engine thread), answered from the update loop as
// the window answers them.
std::atomic<uint32_t> postedBuffers{0};

void takePost(uint16_t, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == kInputBufferMessage && wParam < kInputBufferCount) postedBuffers.fetch_or(uint32_t(1) << wParam);
}

void answerPostedBuffers(SequencerState& state) {
    const uint32_t buffers = postedBuffers.exchange(0);
    for (int i = 0; i < kInputBufferCount; ++i)
        if (buffers & (uint32_t(1) << i)) acknowledgeInputBuffer(state, i);
}

// An error shown while storing means the recording was not stored: the command fails.
bool errorShown = false;

void printShown(const char* text, MessageIcon icon) {
    std::fprintf(stderr, "%s\n", text);
    if (icon == MessageIcon::error) errorShown = true;
}

bool parsePositive(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (!end || *end || parsed < 1 || parsed > 100000) return false;
    value = int(parsed);
    return true;
}

}  // namespace

int recordCommand(int argc, char** argv) {
    const char* out = nullptr;
    const char* input = nullptr;
    const char* in = nullptr;
    int seconds = 0, tempo = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc)
            input = argv[++i];
        else if (std::strcmp(argv[i], "--song") == 0 && i + 1 < argc)
            in = argv[++i];
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            if (!parsePositive(argv[++i], seconds)) return 2;
        } else if (std::strcmp(argv[i], "--tempo") == 0 && i + 1 < argc) {
            if (!parsePositive(argv[++i], tempo)) return 2;
        } else if (!out && argv[i][0] != '-')
            out = argv[i];
        else
            return 2;
    }
    if (!out || !input) return 2;
    // Nothing is recorded that could not be saved.
    if (!recordSongWritable(out)) return 1;
    const int16_t inputChoice = inputChoiceFromArgument(input);
    if (!inputChoice) return 1;
    if (!startLibraryFor(0, 0)) return 1;
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    {
        // The input joins the devices the library opened.
        EngineHalt halt(state);
        state.postMessage = takePost;
        closeDevicesAndTimer(state);
        state.inputChoice = inputChoice;
        if (openDevicesAndTimer(state) != 0 || !state.midiIn.load()) {
            std::fprintf(stderr, "Can't open the input %s\n", input);
            closeDevicesAndTimer(state);
            stopLibrary();
            return 1;
        }
    }
    if (in && !loadRecordSong(in)) {
        stopLibrary();
        return 1;
    }
    if (tempo) {
        state.tempoTrackOn = 0;
        setRecordSongTempo(tempo * 100);
    }
    Transport transport;
    transport.state = &state;
    transport.show = printShown;
    transport.fixedTempoHundredths = recordSongTempo();
    transport.chaseEvents = false;
    transport.quantize.strength = recordSongQuantizeStrength();
    transport.quantize.swing = recordSongSwing();
    if (!state.tempoTrackOn) state.tempoIncrement.store(engineSpeed(recordSongTempo()));
    {
        EngineHalt halt(state);
        state.songMode = 0;
        state.cycleOn.store(0);
        state.punchEnabled.store(0);
    }

    interrupted.store(false);
    auto previous = std::signal(SIGINT, onInterrupt);
    locate(transport, kBarOne);
    recordToggle(transport, false);
    pauseContinue(transport);
    std::printf("Recording from %s into pattern %d, track %d%s\n", input, state.currentPattern + 1,
                state.currentTrack + 1, seconds ? "" : " until Ctrl+C");
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!interrupted.load() && state.recording.load() &&
           (!seconds || std::chrono::steady_clock::now() < until)) {
        std::this_thread::sleep_for(kUpdate);
        answerPostedBuffers(state);
        periodicUpdate(transport);
    }
    stopTransport(transport, 1);
    std::signal(SIGINT, previous);
    const bool saved = saveRecordSong(out);
    stopLibrary();
    return saved && !errorShown ? 0 : 1;
}
