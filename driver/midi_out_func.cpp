/*
 * Output callback that sets longMessageDone when the driver reports kOutputDone.
 */
#include <atomic>

#include "state/exports.h"
#include "platform/midi/devices.h"

void MIDIOUTFUNC(uint32_t, uint32_t message, uintptr_t, uintptr_t, uintptr_t) {
    if (message != kOutputDone) return;
    GET_POINTER_TO_DLL_DATA()->longMessageDone.store(1);
}
