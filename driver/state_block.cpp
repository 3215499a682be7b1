/*
 * Holds the single SequencerState instance and hands its address to the program and the callbacks.
 */
#include "state/exports.h"

namespace {
SequencerState sequencerState;
}

SequencerState* GET_POINTER_TO_DLL_DATA() { return &sequencerState; }
