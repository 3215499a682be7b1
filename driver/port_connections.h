#pragma once
#include "state/sequencer_state.h"

// The library's ports' connections on the sound servers (a patchbay's, another program's or
// its own), remembered in the file the program names in connectionsPath from one run to the
// next, as other programs of a studio keep theirs.

// Makes the remembered connections again; start-up, once the devices are open.
void restorePortConnections(const SequencerState& state);
// Takes note of the connections as they are now; device thread, after a change.
void notePortConnections(const SequencerState& state);
// Writes the connections as they are now, with the remembered ones whose other port was not
// there this time and those whose other port went away during the run; closing, before the
// devices close. Nothing without a file or a server.
void savePortConnections(const SequencerState& state);
