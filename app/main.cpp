#include <cstdio>
#include <cstring>
#include <string>

#include "app/program.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

// The desktop program: the window with the song of the command line.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tavelo %s\n", TAVELO_VERSION);
        return 0;
    }
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "tavelo: no display (DISPLAY or WAYLAND_DISPLAY is unset); without a window use "
                     "tavelo-cli convert, dump, render, play or record.\n");
        return 2;
    }
    initWindowSystem(argc, argv);
    // A broken installation shows here rather than at the first press of Help.
    if (helpFolder().empty())
        std::fprintf(stderr, "tavelo: no help pages in help/ beside the program or in ../share/tavelo/help\n");
    std::string commandLine = argc > 1 ? argv[1] : "";
    return runProgram(commandLine);
}
