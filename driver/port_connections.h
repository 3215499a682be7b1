#pragma once
#include "state/sequencer_state.h"

// The library's ports' connections on the sound servers (a patchbay's, another program's or
// its own), remembered in the file the program names in connectionsPath from one run to the
// next, as other programs of a studio keep theirs.

// Makes the remembered connections again; start-up, once the devices are open.
void restorePortConnections(const SequencerState& state);
// Writes the connections as they are now, with the remembered ones whose other port was not
// there this time; closing, before the devices close. Nothing without a file or a server.
void savePortConnections(const SequencerState& state);
