#include "cli/sized_song.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>

#include "cli/song_loading.h"
#include "files/midi_import.h"

namespace {

constexpr int kThousandsPerSegment = 10;
// Chains that may each end in a part-filled block and take one more at their end.
constexpr uint64_t kChainsOfASong = (kParallelPattern + 1) * kTracksPerPattern + 2;

// Records the file can give at most: a song file holds 6 bytes a record; a MIDI event takes
// at least 3 bytes, or 2 with running status (the denser estimate is the fallback).
uint64_t recordsAtMost(uint64_t bytes, SongFileKind kind, bool dense) {
    if (kind == SongFileKind::song) return bytes / sizeof(EventRecord);
    return bytes / (dense ? 2 : 3);
}

int segmentsFor(const char* path, SongFileKind kind, bool dense, int copies) {
    std::error_code error;
    const uint64_t bytes = std::filesystem::file_size(path, error);
    if (error) return kMaxSegments;
    const uint64_t blocks = recordsAtMost(bytes, kind, dense) / kRecordsPerBlock + 2 * kChainsOfASong + kBlocksPerSegment;
    const uint64_t segments = (blocks * uint64_t(copies) + kBlocksPerSegment - 1) / kBlocksPerSegment;
    return int(std::clamp<uint64_t>(segments, kMaxSegments, kCliMaxSegments));
}

std::unique_ptr<CliSong> tryLoad(const char* path, int segments, SongLoad& load) {
    auto song = std::make_unique<CliSong>(segments);
    if (!song->ready()) {
        load = SongLoad{false, false, {"Not enough memory for the event pool!"}};
        return nullptr;
    }
    load = readAnySong(song->state, song->timebase, song->values, path);
    return song;
}

}  // namespace

std::optional<int> memoryArgument(std::string_view text) {
    int thousands = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), thousands);
    if (error != std::errc() || end != text.data() + text.size() || thousands < 1 ||
        thousands > kCliMaxSegments * kThousandsPerSegment)
        return std::nullopt;
    return (thousands + kThousandsPerSegment - 1) / kThousandsPerSegment;
}

std::unique_ptr<CliSong> loadSizedSong(const char* path, PoolChoice choice) {
    const SongFileKind kind = inputKind(path).kind;
    SongLoad load;
    std::unique_ptr<CliSong> song =
        tryLoad(path, choice.segments.value_or(segmentsFor(path, kind, false, choice.copies)), load);
    // Dense MIDI files (running status, short events) get the second, larger estimate.
    if (song && !load.complete && load.poolShort && !choice.segments && kind == SongFileKind::midi)
        song = tryLoad(path, segmentsFor(path, kind, true, choice.copies), load);
    for (const std::string& message : load.messages) printMessage(message);
    if (song && load.complete) return song;
    if (song && load.poolShort)
        printMessage("The event pool of " + std::to_string(song->state.poolBlockCount / kBlocksPerSegment * kThousandsPerSegment) +
                     " thousand events is full: give a larger --memory N (thousands of events).");
    return nullptr;
}
