#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace {

const struct {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
} kCommands[] = {
    {"convert", convertCommand, "convert IN OUT [--pattern N]   a song or MIDI file to a song (.SNG) or MIDI file (.MID)"},
    {"dump", dumpCommand, "dump FILE                      every event of a song or MIDI file, one per line"},
    {"render", renderCommand, "render SONG OUT.wav            the song through the built-in synthesizer into a WAVE file"},
    {"play", playCommand, "play SONG [--port-a NAME] [--port-b NAME]   the song in real time to the devices named"},
    {"record", recordCommand,
     "record OUT.SNG --input NAME [--seconds N] [--tempo BPM] [--song IN]   from the input into the current track"},
    {"apply", applyCommand,
     "apply IN OUT [--pattern P] [--track T] FUNCTION [NAME=VALUE ...]   a track function (apply --help)"},
};

int usage() {
    std::fprintf(stderr, "usage: tavelo-cli COMMAND ARGUMENTS\n");
    for (const auto& command : kCommands) std::fprintf(stderr, "  %s\n", command.usage);
    std::fprintf(stderr, "  --version                      the version of the program\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("tavelo-cli %s\n", TAVELO_VERSION);
        return 0;
    }
    for (const auto& command : kCommands)
        if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
    return usage();
}
