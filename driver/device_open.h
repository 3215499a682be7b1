#pragma once
#include <cstdint>

#include "driver/state/sequencer_state.h"

constexpr int kSysexBufferBytes = 1024;
constexpr int kInputBufferBytes = 2048;
constexpr char kNoDeviceName[] = "No device";

// Builds the device lists, opens ports A and B and the input from the choices in the
// state, and starts the periodic timer. Returns 0, or 4, 6, 7 or 8 for what failed.
int16_t openDevicesAndTimer(SequencerState& state);
// The MIDI setup's requests (device lists, reopening, timer restart); the timer's turn,
// under the engine lock.
void serveDeviceRequests(SequencerState& state);
// Stops the timer, closes the devices and frees their buffers and lists.
void closeDevicesAndTimer(SequencerState& state);
