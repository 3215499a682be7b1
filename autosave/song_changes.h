#pragma once
#include <cstdint>
#include <optional>

// Whether the song has unsaved changes: the undo history's position differs from the one at
// the last load, save or clear; else the song is printed as its song file would carry it
// (no file is written) and compared with the print taken then (the settings no step holds,
// the locators). Window thread only.

// The song's print now; empty while another file is open.
std::optional<uint64_t> songPrint();
// The song as it stands now counts as saved (after a load, a save or a new song).
void songCountsAsSaved();
// Whether a print of the song differs from the saved one; the answer is kept as the latest.
bool differsFromSaved(uint64_t print);
// Whether the song differs from the saved one: the latest answer while it is younger than
// maxAgeMs or a take is being recorded (the take joins the song when it ends), else printed anew.
bool songChanged(uint32_t maxAgeMs);
// Back to the state at program start (tests run the program more than once).
void resetSongChanges();
