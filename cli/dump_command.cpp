/*
 * Prints every event of a loaded song as tab-separated lines on stdout. For each pattern up to and
 * including kParallelPattern, and each track that has data, it prints one line per event, then the
 * tempo and signature conductor tracks. The song comes from loadSizedSong, whose event pool is
 * sized to the file unless --memory gives a size. Sysex and text events span several records:
 * their later records are gathered through nextSlot for as long as isContinuation holds.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/sized_song.h"
#include "cli/song_loading.h"
#include "song/chain.h"

namespace {

// Longest text printed for a text event; later characters are dropped.
constexpr int kMaxTextLength = 200;

// The records of a multi-record event after its first one.
template <typename Take>
void eachContinuation(const SequencerState& state, EventRecord* first, Take take) {
    // Starts at the slot after first, so an event held in a single record never calls take.
    for (EventRecord* r = nextSlot(state, first); isContinuation(r); r = nextSlot(state, r)) take(*r);
}

// The whole message from its 0xF0 to its 0xF7, in hex.
std::string sysexBytes(const SequencerState& state, EventRecord* event) {
    // The 0xF0 status is not among the record's bytes, so it starts the text; bytes after the
    // first 0xF7 are left out. For example, bytes 43 10 and then a continuation 4C 00 F7 00 give
    // "F0 43 10 4C 00 F7".
    std::string text = "F0";
    bool ended = false;
    auto add = [&](uint8_t byte) {
        if (ended) return;
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        text += hex;
        ended = byte == kStatusEndOfExclusive;
    };
    add(event->bytes[0]);
    add(event->bytes[1]);
    eachContinuation(state, event, [&](const EventRecord& r) {
        for (uint8_t byte : r.bytes) add(byte);
    });
    return text;
}

std::string textOf(const SequencerState& state, EventRecord* event) {
    std::string text;
    bool ended = false;
    auto add = [&](uint8_t c) {
        // A zero byte or the 200-character limit ends the text for good, so later non-zero bytes
        // are ignored too.
        if (ended || c == 0 || text.size() >= kMaxTextLength) {
            ended = true;
            return;
        }
        text += char(c);
    };
    add(event->bytes[0]);
    add(event->bytes[1]);
    eachContinuation(state, event, [&](const EventRecord& r) {
        for (uint8_t byte : r.bytes) add(byte);
    });
    return text;
}

void dumpEvent(const SequencerState& state, const TimebaseSettings& display, int pattern, int track,
               EventRecord* event) {
    uint8_t status = event->status();
    bool whole = status >= kStatusSysex;  // bytes 0 and 1 are whole bytes
    // Columns are pattern and track (counted from 1), tick, position text, status in hex and two
    // data values; sysex and text events add one more column.
    std::printf("%d\t%d\t%u\t%s\t%02X\t%u\t%u", pattern + 1, track + 1, event->tick(),
                positionText(state, display, event->tick()).c_str(), status,
                whole ? event->bytes[0] : event->data1(), whole ? event->bytes[1] : event->data2());
    if (status == kStatusSysex) std::printf("\t%s", sysexBytes(state, event).c_str());
    if (status == kStatusText) std::printf("\t%s", textOf(state, event).c_str());
    std::printf("\n");
}

void dumpConductor(const SequencerState& state, const TimebaseSettings& display, const char* name,
                   const ConductorHeader& header) {
    // An empty conductor track prints nothing. Otherwise records are walked one slot at a time up
    // to the end-of-track record, which is not printed.
    if (!header.firstEvent) return;
    for (EventRecord* r = header.firstEvent; r->status() != kStatusEndOfTrack; r = nextSlot(state, r))
        std::printf("%s\t%u\t%s\t%u\t%u\n", name, r->tick(), positionText(state, display, r->tick()).c_str(),
                    r->bytes[0], r->bytes[1]);
}

}  // namespace

int dumpCommand(int argc, char** argv) {
    const char* path = nullptr;
    PoolChoice pool;
    // A second bare argument clears path and stops the scan, so two file names end in the usage
    // message and status 2.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc) {
            pool.segments = memoryArgument(argv[++i]);
            if (!pool.segments) return std::fprintf(stderr, "--memory takes a number of thousands of events\n"), 2;
        } else if (!path) {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (!path) return std::fprintf(stderr, "usage: tavelo-cli dump FILE [--memory N]\n"), 2;
    std::unique_ptr<CliSong> song = loadSizedSong(path, pool);
    if (!song) return 1;

    const SequencerState& state = song->state;
    TimebaseSettings display;  // the main window's normal display, groove step 48
    for (int p = 0; p <= kParallelPattern; ++p) {
        for (int t = 0; t < kTracksPerPattern; ++t) {
            const TrackSlot& slot = state.patternTable[p].track[t];
            if (!slot.hasData) continue;
            EventRecord* event = slot.firstEvent;
            // A track's first record may be a continuation rather than the start of an event; it
            // is then skipped, unless it is already the end of the track.
            if (!startsEvent(event) && event->status() != kStatusEndOfTrack) event = nextEvent(state, event);
            for (; event->status() != kStatusEndOfTrack; event = nextEvent(state, event))
                dumpEvent(state, display, p, t, event);
        }
    }
    dumpConductor(state, display, "tempo", state.tempoTrack);
    dumpConductor(state, display, "signature", state.signatureTrack);
    return 0;
}
