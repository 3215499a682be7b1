/*
 * Converts IN to OUT. The first two plain words are IN and OUT, --pattern picks a single pattern
 * and --memory sizes the pool. IN is loaded, a whole-song MIDI OUT the format cannot hold is
 * refused, and then either the whole song or only the chosen pattern is written.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/sized_song.h"
#include "cli/song_loading.h"

namespace {

constexpr const char* kConvertUsage = "usage: tavelo-cli convert IN OUT [--pattern N] [--memory N]\n";

// The pattern the user counts from 1; 0 when the text is no pattern number.
int patternArgument(const char* text) {
    char* end = nullptr;
    // For "" or "3x", end does not reach the terminator, or n is 0, so the result is 0. Accepted
    // values run from 1 to kParallelPattern+1.
    long n = std::strtol(text, &end, 10);
    if (*end != 0 || n < 1 || n > kParallelPattern + 1) return 0;
    return int(n);
}

}  // namespace

int convertCommand(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    int pattern = 0;
    PoolChoice pool;
    for (int i = 0; i < argc; ++i) {
        // An option given as the last word has no value, so it falls through and is taken as IN or
        // OUT.
        if (std::strcmp(argv[i], "--pattern") == 0 && i + 1 < argc) {
            pattern = patternArgument(argv[++i]);
            if (!pattern) return std::fprintf(stderr, "--pattern takes a number from 1 to 17\n"), 2;
        } else if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) {
            pool.segments = memoryArgument(argv[++i]);
            if (!pool.segments) return std::fprintf(stderr, "--memory takes a number of thousands of events\n"), 2;
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return std::fprintf(stderr, "%s", kConvertUsage), 2;
        }
    }
    if (!in || !out) return std::fprintf(stderr, "%s", kConvertUsage), 2;

    if (outputKind(out) == SongFileKind::other)
        return std::fprintf(stderr, "Can't convert %s to %s: %s\n", in, out, kOutputKinds), 2;

    std::unique_ptr<CliSong> song = loadSizedSong(in, pool);
    if (!song) return 1;
    // Skipped when one pattern is chosen, since only that pattern is written.
    if (outputKind(out) == SongFileKind::midi && !pattern) {
        const std::string refusal = midiOutputRefusal(song->state);
        if (!refusal.empty()) return printMessage(refusal), 1;
    }
    return writeAnySong(*song, out, pattern ? pattern - 1 : kWholeSong) ? 0 : 1;
}
