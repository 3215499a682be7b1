#include "driver/engine_lock.h"
#include "driver/exports.h"

// Takes its turn under the engine lock and skips it while the program holds the lock.
// The playback step joins here; until then a running transport plays nothing.
void TIMEFUNC(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    if (!tryLockEngine(state)) return;
    unlockEngine(state);
}
