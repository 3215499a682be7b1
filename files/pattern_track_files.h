#pragma once
#include <string>

#include "state/sequencer_state.h"
#include "files/file_result.h"

// Pattern files (".PAT") hold one pattern's name and its tracks with data; track files
// (".TRK") hold one track. Both carry the track record of the song file.

constexpr uint32_t kPatternFileSignature = 0x59ABC251;
constexpr uint32_t kTrackFileSignature = 0x22FEDCBA;

constexpr const char* kDestinationNotEmptyMessage = "Destination pattern must be empty!";
constexpr const char* kTrackNotEmptyMessage = "Track not empty!";
constexpr const char* kNoDataOnTrackMessage = "No data on this track!";

// The file name the save dialog proposes: the name's first 8 characters, each one that is
// not a letter or digit replaced by "_" (the dialog adds the extension).
std::string proposedFileName(const char* name);

// A file that cannot be created or opened: not done, no message. A failed write is
// reported (kSaveFailedMessage, error icon) and leaves any old file as it was.
FileResult savePatternFile(const SequencerState& state, int pattern, const char* path);
FileResult saveTrackFile(const SequencerState& state, int pattern, int track, const char* path);

// The destination must be empty. On any fault the pattern or track is left as it was and
// the pool's accounting is exact. Called under an EngineHalt; the caller then brings the
// engine's play positions up to date for the loaded tracks when the pattern is playing.
FileResult loadPatternFile(SequencerState& state, int pattern, const char* path);
FileResult loadTrackFile(SequencerState& state, int pattern, int track, const char* path);
