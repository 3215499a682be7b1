/*
 * Entry point of tavelo-cli. It hands argv[1] to the matching entry of kCommands, or prints the
 * usage list, the notes or the version. Every exit status passes through withOutputWritten, so a
 * stdout that cannot be flushed turns a successful run into status 1.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace {

// Each entry's usage text serves both the full command list and that command's own help.
const struct {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
} kCommands[] = {
    {"convert", convertCommand,
     "convert IN OUT [--pattern N] [--memory N]   a song or MIDI file to a song (.SNG) or MIDI file (.MID);\n"
     "        a MIDI OUT holds every pattern's tracks, or only pattern N's"},
    {"dump", dumpCommand, "dump FILE [--memory N]   every event of a song or MIDI file, one per line"},
    {"render", renderCommand, "render SONG OUT.wav   the song through the built-in synthesizer into a WAVE file"},
    {"play", playCommand, "play SONG [--port-a NAME] [--port-b NAME] [--jack-transport follow|lead]   the song in real time to the\n"
     "        devices named; following or leading the JACK transport"},
    {"record", recordCommand,
     "record OUT.SNG --input NAME [--seconds N] [--tempo BPM] [--song IN]   from the input into the current track"},
    {"apply", applyCommand,
     "apply IN OUT [--pattern P] [--track T] [--memory N] FUNCTION [NAME=VALUE|FLAG ...]   a track function\n"
     "        (tavelo-cli apply --help lists them)"},
};

constexpr const char* kNotes =
    "A file that does not load whole (too big, more tracks or later events than a song holds,\n"
    "damaged) is a failure: its messages, exit status 1, no OUT written.\n"
    "convert, dump and apply size the event pool to what IN needs, beyond the window's memory\n"
    "setting; --memory N sets it instead, in the MIDI / Memory Setup's unit: N thousand events\n"
    "(10 to a segment). render, play and record use the window's largest setting.\n"
    "Options may stand anywhere; -h or --help after a command shows its help.\n"
    "Exit status: 0 done, 1 failed (the message on stderr), 2 wrong arguments.\n";

void listCommands(FILE* to) {
    std::fprintf(to, "usage: tavelo-cli COMMAND ARGUMENTS\n");
    for (const auto& command : kCommands) std::fprintf(to, "  %s\n", command.usage);
    std::fprintf(to, "  --version   the version of the program\n");
}

bool helpOption(const char* argument) { return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0; }

// What a command printed must have reached its reader: a full disk or a closed pipe on
// stdout fails the command.
int withOutputWritten(int status) {
    // errno is cleared first so that a value left by the flush can be told apart. When it stays
    // zero, the message gets no reason appended.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "Can't write the output%s%s\n", errno ? ": " : "", errno ? std::strerror(errno) : "");
    // A failing status the command already returned is kept; only 0 becomes 1.
    return status == 0 ? 1 : status;
}

int runArguments(int argc, char** argv) {
    if (argc < 2) return listCommands(stderr), 2;
    if (helpOption(argv[1])) {
        listCommands(stdout);
        std::printf("%s", kNotes);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("tavelo-cli %s\n", TAVELO_VERSION);
        return 0;
    }
    for (const auto& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        // apply is skipped here, so its -h reaches applyCommand, which lists its functions. For
        // every other command, -h or --help anywhere among its arguments prints its usage and the
        // notes and exits 0 without running it.
        if (command.run != applyCommand)
            for (int i = 2; i < argc; ++i)
                if (helpOption(argv[i])) return std::printf("usage: tavelo-cli %s\n%s", command.usage, kNotes), 0;
        // Commands get their arguments without the program and command names, so argv[0] is their
        // first argument.
        return command.run(argc - 2, argv + 2);
    }
    // An unknown command name lists the commands on stderr with status 2.
    return listCommands(stderr), 2;
}

}  // namespace

int main(int argc, char** argv) { return withOutputWritten(runArguments(argc, argv)); }
