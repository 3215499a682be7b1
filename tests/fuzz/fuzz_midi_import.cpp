// libFuzzer target: any bytes given to the MIDI file import leave the song consistent.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/event_pool.h"
#include "files/clear_song.h"
#include "files/midi_import.h"
#include "song/song_structure.h"
#include "tests/support/pool_checker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SequencerState state = [] {
        SequencerState s{};
        s.segmentsRequested = 2;
        createEventPool(s);
        return s;
    }();
    static std::vector<Pattern> patterns(kPatternCount);
    static std::vector<ArrangementEntry> entries(kArrangementEntries);
    static int file = memfd_create("midi", 0);
    state.patternTable = patterns.data();
    state.arrangementTable = entries.data() + 1;
    TimebaseSettings timebase;
    SongProgramValues values;
    clearSong(state, timebase, values);

    // The first byte chooses the questions' answers and where loading starts.
    uint8_t choice = size > 0 ? data[0] : 0;
    state.currentPattern = int16_t(choice >> 4);
    state.songEntry = uint8_t(choice & 0x0F);
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != ssize_t(size)) return 0;
    std::string path = "/proc/self/fd/" + std::to_string(file);
    importMidiFile(state, timebase, path.c_str(), choice & 1, choice & 2);
    if (!poolConsistent(state)) {
        std::fprintf(stderr, "%s\n", poolConsistent(state).message());
        std::abort();
    }
    return 0;
}
