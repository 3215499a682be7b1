#pragma once
// Small Standard MIDI Files written by the tests: format 1, a conductor chunk, then one chunk
// per track with its name and notes.
#include <string>
#include <vector>

struct SmallTrack {
    std::string name;        // the name meta event's bytes, as they are
    int channel;
    std::vector<int> pitches;  // one after the other, a quarter note each
};

// Writes the file; false when it cannot be written.
bool writeSmallMidiFile(const std::string& path, const std::vector<SmallTrack>& tracks);
