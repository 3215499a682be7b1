/*
 * Keeps, in one file-scoped instance, the song as last saved (its print and the undo history's
 * position) and the latest changed answer with its time. songCountsAsSaved takes that record.
 * differsFromSaved and songChanged compare against it, and songChanged reuses the cached answer
 * while it is young or a take is recording.
 */
#include "autosave/song_changes.h"

#include "files/song_file.h"
#include "platform/ui/system.h"
#include "program/program_values.h"

namespace {

struct SongChanges {
    uint64_t savedPrint = 0;
    uint64_t savedPosition = 0;  // the undo history's
    bool changed = false;
    uint32_t answeredMs = 0;
};

SongChanges& changes() {
    static SongChanges instance;
    return instance;
}

}  // namespace

std::optional<uint64_t> songPrint() {
    const ProgramValues& shared = programValues();
    return songFilePrint(*shared.state, shared.timebase, shared.values);
}

void songCountsAsSaved() {
    // With no print available, such as while another file is open, the saved print becomes 0.
    changes().savedPrint = songPrint().value_or(0);
    changes().savedPosition = programValues().history.position;
    changes().changed = false;
    changes().answeredMs = systemMs();
}

bool differsFromSaved(uint64_t print) {
    changes().changed = print != changes().savedPrint;
    changes().answeredMs = systemMs();
    return changes().changed;
}

bool songChanged(uint32_t maxAgeMs) {
    // A step taken, undone or redone since: changed, and no print needed.
    if (programValues().history.position != changes().savedPosition) return true;
    // Unsigned subtraction keeps the age correct across a wrap of the millisecond counter.
    if (systemMs() - changes().answeredMs < maxAgeMs || programValues().state->recording.load()) return changes().changed;
    const std::optional<uint64_t> print = songPrint();
    // With no print, the latest answer stands and its time is not renewed.
    return print ? differsFromSaved(*print) : changes().changed;
}

void resetSongChanges() { changes() = SongChanges{}; }
