/*
 * Declares the library's six exports with C linkage and default visibility: setup, a pointer to
 * the shared SequencerState, cleanup, and three callbacks taking timer and MIDI in and out
 * arguments.
 */
#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

#define TAV_EXPORT __attribute__((visibility("default")))

// The library's six exports, unmangled.
extern "C" {
TAV_EXPORT int16_t INIT_FUNC_IN_DLL();
TAV_EXPORT SequencerState* GET_POINTER_TO_DLL_DATA();
TAV_EXPORT void CLEANUP_FUNC_IN_DLL();
TAV_EXPORT void TIMEFUNC(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t reserved1, uintptr_t reserved2);
TAV_EXPORT void MIDIINFUNC(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t param2);
TAV_EXPORT void MIDIOUTFUNC(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t param2);
}
