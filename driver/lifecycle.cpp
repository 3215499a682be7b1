/*
 * Sets up and tears down the library's shared state. Initialisation fills the engine defaults,
 * allocates the song tables and playing-note lists, creates the event pool only when the pattern
 * table was obtained, allocates the byte queue and sysex ring, resets the engine and names the
 * MIDI client. It opens devices only if every checked step returned 0. Clean-up closes devices and
 * timer before freeing anything, then releases each buffer and sets its pointer to nullptr.
 */
#include <cstring>
#include <string>

#include "driver/device_open.h"
#include "driver/engine.h"
#include "driver/engine_defaults.h"
#include "driver/event_pool.h"
#include "state/exports.h"
#include "driver/library_buffers.h"
#include "platform/midi/sound_module.h"

namespace {

constexpr int kNoteListBytes = 100;
constexpr int kNoteListOffset = 4;  // each list's port byte lies 4 bytes before it
// The lists start 4 bytes in, so each list's port byte, the first list's included, lies inside the
// buffer.
constexpr size_t kPlayingNoteBytes = kNoteListOffset + kPlayerCount * kTracksPerPattern * kNoteListBytes;
constexpr size_t kPatternTableBytes = kPatternCount * sizeof(Pattern);
constexpr size_t kArrangementBytes = kArrangementEntries * sizeof(ArrangementEntry);
constexpr size_t kByteQueueBytes = 512;
constexpr size_t kSysexRingBytes = 2048;

uint8_t* playingNoteBuffer;

void setUpPlayingNoteLists(SequencerState& state) {
    for (int player = 0; player < kPlayerCount; ++player)
        for (int track = 0; track < kTracksPerPattern; ++track) {
            // The list index is player * kTracksPerPattern + track; for example, player 1, track 2
            // starts at 4 + (kTracksPerPattern + 2) * 100. Without a buffer both cursors become
            // nullptr, which is also how clean-up leaves them.
            uint8_t* list = playingNoteBuffer ? playingNoteBuffer + kNoteListOffset +
                                                    (player * kTracksPerPattern + track) * kNoteListBytes
                                              : nullptr;
            state.playingNotes[player].start[track] = list;
            state.playingNotes[player].write[track] = list;
        }
}

// Only the pattern table's failure is noticed: result 1.
int16_t allocateSongTables(SequencerState& state) {
    playingNoteBuffer = static_cast<uint8_t*>(allocateLibraryBuffer(LibraryBuffer::playingNotes, kPlayingNoteBytes));
    setUpPlayingNoteLists(state);
    state.patternTable = static_cast<Pattern*>(allocateLibraryBuffer(LibraryBuffer::patternTable, kPatternTableBytes));
    auto* arrangement =
        static_cast<ArrangementEntry*>(allocateLibraryBuffer(LibraryBuffer::arrangementTable, kArrangementBytes));
    // The stored pointer is one entry past the allocation, so index -1 reaches its first entry;
    // freeSongTables steps back one entry before freeing.
    state.arrangementTable = arrangement ? arrangement + 1 : nullptr;
    return state.patternTable ? 0 : 1;
}

void freeSongTables(SequencerState& state) {
    freeLibraryBuffer(state.arrangementTable ? state.arrangementTable - 1 : nullptr, kArrangementBytes);
    state.arrangementTable = nullptr;
    freeLibraryBuffer(state.patternTable, kPatternTableBytes);
    state.patternTable = nullptr;
    freeLibraryBuffer(playingNoteBuffer, kPlayingNoteBytes);
    playingNoteBuffer = nullptr;
    setUpPlayingNoteLists(state);
}

}  // namespace

int16_t INIT_FUNC_IN_DLL() {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    setEngineDefaults(state);
    int16_t result = allocateSongTables(state);
    if (result == 0) result = createEventPool(state);
    // A failed byte queue or sysex ring leaves nullptr in its field but does not change the
    // result.
    state.byteQueue = static_cast<uint8_t*>(allocateLibraryBuffer(LibraryBuffer::byteQueue, kByteQueueBytes));
    state.sysexRing = static_cast<uint8_t*>(allocateLibraryBuffer(LibraryBuffer::sysexRing, kSysexRingBytes));
    resetEngine();
    midi::setClientName(std::string(state.clientName, strnlen(state.clientName, kClientNameLength)).c_str());
    if (result == 0) result = openDevicesAndTimer(state);
    return result;
}

void CLEANUP_FUNC_IN_DLL() {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    closeDevicesAndTimer(state);
    releaseEventPool(state);
    freeSongTables(state);
    freeLibraryBuffer(state.byteQueue, kByteQueueBytes);
    freeLibraryBuffer(state.sysexRing, kSysexRingBytes);
    state.byteQueue = state.sysexRing = nullptr;
}
