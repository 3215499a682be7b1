/*
 * Plays a song in real time to up to two output ports. The file's kind is checked before any
 * device lookup, device names are turned into list choices, the library is started, and each
 * chosen port is checked to be open. Only then is the song loaded and played from the start.
 * Playback ends when playbackOver says so, or, in a JACK transport mode, when
 * playWithJackTransport returns. Every exit after startLibraryFor goes through stopLibrary.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/device_choice.h"
#include "cli/jack_transport_play.h"
#include "cli/song_loading.h"
#include "cli/song_playback.h"
#include "driver/device_names.h"
#include "state/exports.h"
#include "driver/output.h"
#include "files/device_names_file.h"
#include "platform/midi/devices.h"
#include "transport/engine_control.h"

// `play SONG [--port-a NAME] [--port-b NAME] [--jack-transport follow|lead]`: the song in
// real time to the devices named, until its end. Port A defaults to the built-in synthesizer.

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kReleaseTime = std::chrono::milliseconds(300);

std::string deviceName(const SequencerState& state, int16_t choice) {
    // Choice 0 and choices beyond the device list print as "No device".
    if (choice < 1 || choice >= state.outputDeviceCount) return "No device";
    return state.outputDeviceList[choice].productName;
}

}  // namespace

int playCommand(int argc, char** argv) {
    const char* song = nullptr;
    const char* names[2] = {nullptr, nullptr};
    JackTransportMode transportMode = JackTransportMode::off;
    for (int i = 0; i < argc; ++i) {
        // An unknown option, a second song name, a missing option value or a --jack-transport
        // value that parseJackTransportMode rejects returns 2.
        if (std::strcmp(argv[i], "--port-a") == 0 && i + 1 < argc)
            names[0] = argv[++i];
        else if (std::strcmp(argv[i], "--port-b") == 0 && i + 1 < argc)
            names[1] = argv[++i];
        else if (std::strcmp(argv[i], "--jack-transport") == 0 && i + 1 < argc &&
                 parseJackTransportMode(argv[i + 1], transportMode))
            ++i;
        else if (!song && argv[i][0] != '-')
            song = argv[i];
        else
            return 2;
    }
    if (!song) return 2;
    // A song that cannot be read is the first thing to say, before any device is looked for.
    const InputKind songKind = inputKind(song);
    if (songKind.kind == SongFileKind::other) return printMessage(songKind.reason), 1;
    int16_t choices[2] = {0, 0};
    for (int port = 0; port < 2; ++port) {
        if (!names[port]) continue;
        choices[port] = outputChoiceFromArgument(names[port]);
        // A zero choice means outputChoiceFromArgument has already printed why.
        if (!choices[port]) return 1;
    }
    // An unnamed port A takes defaultPortAChoice. If that is 0 and port B is unnamed too, there is
    // nothing to play to.
    if (!names[0]) choices[0] = defaultPortAChoice();
    if (!choices[0] && !choices[1]) {
        std::fprintf(stderr, "No output device: name one with --port-a\n");
        return 1;
    }
    if (!startLibraryFor(choices[0], choices[1])) return 1;
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    for (int port = 0; port < 2; ++port) {
        // Starting the library does not by itself mean a chosen port opened, so each chosen port's
        // handle is checked.
        if (choices[port] && !(port == 0 ? state.midiOutA : state.midiOutB).load()) {
            std::fprintf(stderr, "Can't open %s\n", deviceName(state, choices[port]).c_str());
            stopLibrary();
            return 1;
        }
    }
    if (!loadLibrarySong(song)) {
        stopLibrary();
        return 1;
    }
    if (transportMode != JackTransportMode::off && !joinJackTransport(state, transportMode)) {
        stopLibrary();
        return 1;
    }
    std::printf("Playing %s: port A %s, port B %s\n", song, deviceName(state, choices[0]).c_str(),
                deviceName(state, choices[1]).c_str());
    std::fflush(stdout);
    const uint32_t lastTick = playFromStart();
    if (transportMode != JackTransportMode::off)
        playWithJackTransport(state, lastTick);
    else
        while (!playbackOver(state, lastTick)) std::this_thread::sleep_for(kPoll);
    // The waits let the last events sound out, and then the note releases, before the library
    // stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(kOutputLatencyMs));
    releaseAllNotes(state);
    std::this_thread::sleep_for(kReleaseTime);
    stopLibrary();
    return 0;
}
