#include <cstdio>
#include <string>

#include "app/program.h"
#include "platform/ui/window.h"

// The desktop program: the window with the song of the command line.
int main(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "tavelo: no display (DISPLAY or WAYLAND_DISPLAY is unset); without a window use "
                     "tavelo-cli convert, dump, render, play or record.\n");
        return 2;
    }
    initWindowSystem(argc, argv);
    std::string commandLine = argc > 1 ? argv[1] : "";
    return runProgram(commandLine);
}
