#pragma once
#include <cstdint>
#include <optional>

#include "state/sequencer_state.h"
#include "files/file_result.h"
#include "files/song_values.h"
#include "song/timebase.h"

constexpr uint32_t kSongFileSignature = 0x200AB232;

// Writes the whole song to path. The old file is replaced only when everything was
// written; a file that cannot be created gives kInvalidFileHandleMessage (error icon), a
// failed write kSaveFailedMessage with the reason (error icon).
FileResult saveSongFile(const SequencerState& state, const TimebaseSettings& timebase,
                        const SongProgramValues& values, const char* path);

// A print of every byte saveSongFile would write, taken without writing: two songs that
// would give the same file give the same print. Empty while another file is open.
std::optional<uint64_t> songFilePrint(const SequencerState& state, const TimebaseSettings& timebase,
                                      const SongProgramValues& values);

// Loads the song in path. A file that cannot be opened: not done, no message, song
// unchanged. A foreign file: kNoTaveloFileMessage, song unchanged. Any later fault (too big,
// ends early, values out of range) leaves the song cleared, its pool accounting exact, and
// gives the message. The caller has stopped the transport and holds an EngineHalt; it
// updates the buttons and displays from the state afterwards.
FileResult loadSongFile(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values,
                        const char* path);
