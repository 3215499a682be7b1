#pragma once

struct Window;
struct TempoRamp;

// "Process Tempo Track" over the tempo track: the tempo editor's "Process..." button. True
// when the tempos changed, so that the editor shows its list afresh.
bool processTempoTrackCommand(Window* window);
// The ramp's tempos and positions, kept from one opening to the next.
TempoRamp& tempoRampValues();
