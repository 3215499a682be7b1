/*
 * Applies a changed track list value to the song and engine: the value goes into the track's slot,
 * and while takes-mode recording runs, the transpose, compress, velocity, channel and port columns
 * also go to every track of the take pattern. Takes are re-primed after a transpose, channel or
 * port change. A channel or port also goes to the same track in each pattern up to the parallel
 * one that holds no data. copyTrackToThru copies the current track's play parameters into the
 * state's thru fields.
 */
#include "editors/track_list/track_list_changes.h"

#include "editors/track_list/track_list_columns.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// The columns mirrored onto the takes: the thru columns plus compress and velocity.
bool followsTakes(int column) {
    return isThruColumn(column) || column == kCompressColumn || column == kVelocityColumn;
}

// The takes play on through the new setting: what they sound under the old one would never
// get its note-off.
void reprimeTakes(SequencerState& state) {
    for (int take = 0; take < kTracksPerPattern; ++take) {
        // Only takes holding data are released.
        if (trackSlot(state, kTakePattern, take).hasData) requestTrackRelease(state, kTakePattern, take);
    }
}

}  // namespace

bool isThruColumn(int column) {
    return column == kTransposeColumn || column == kChannelColumn || column == kPortColumn;
}

void storeTrackValue(SequencerState& state, int pattern, int track, int column, int value, int denominator) {
    setColumnValue(trackSlot(state, pattern, track), column, value, denominator);
    // Takes follow only while recording is running in takes mode.
    if (followsTakes(column) && state.recording.load() && state.takesMode) {
        for (int take = 0; take < kTracksPerPattern; ++take) {
            setColumnValue(trackSlot(state, kTakePattern, take), column, value, denominator);
        }
        // Compress and velocity change no note number or destination, so only the thru columns
        // re-prime the takes.
        if (isThruColumn(column)) reprimeTakes(state);
    }
    if (column == kChannelColumn || column == kPortColumn) {
        // Patterns 0 to kParallelPattern inclusive; tracks already holding data keep their own
        // channel and port.
        for (int other = 0; other <= kParallelPattern; ++other) {
            TrackSlot& slot = trackSlot(state, other, track);
            if (!slot.hasData) setColumnValue(slot, column, value, denominator);
        }
    }
}

void copyTrackToThru(SequencerState& state) {
    // Without a pattern table the thru values stay as they were.
    if (!state.patternTable) return;
    const TrackSlot& slot = trackSlot(state, state.currentPattern, state.currentTrack);
    state.thruTranspose = slot.transpose;
    state.thruPort = slot.port;
    state.thruChannel = slot.channel;
    state.thruVelocity = slot.velocity;
    state.thruCompress = slot.compress;
}
