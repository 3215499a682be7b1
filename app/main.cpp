#include <cstdio>

#include "app/startup.h"

// Console start-up: starts the engine, reports the free events and shuts down.
int main() {
    EngineStart start = startEngine({});
    if (start.error != 0) {
        std::fprintf(stderr, "%s\n", libraryErrorText(start.error).c_str());
        stopEngine();
        return 1;
    }
    std::printf("Free events: %u\n", freeEvents(*start.state));
    stopEngine();
    return 0;
}
