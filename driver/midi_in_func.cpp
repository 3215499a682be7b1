#include "driver/exports.h"

// Input handling joins here; until then incoming messages are ignored.
void MIDIINFUNC(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {}
