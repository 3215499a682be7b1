#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

constexpr int kSysexBufferBytes = 1024;
constexpr int kInputBufferBytes = 2048;
constexpr char kNoDeviceName[] = "No device";

// Builds the device lists, opens ports A and B and the input from the choices in the
// state, and starts the periodic timer and the device thread. Returns 0, or 4, 6, 7 or 8 for what failed.
int16_t openDevicesAndTimer(SequencerState& state);
// The MIDI setup's requests (device lists, reopening, timer restart), served on the device
// thread: a port whose device did not change is left alone, a new handle reaches the engine
// between two of its sends without its lock.
void serveDeviceRequests(SequencerState& state);
// Closes a chosen device that is no longer listed (its reason kept, deviceMissing set) and
// opens one that is listed again; nothing while a device's server has died. Device thread,
// when a sound system announces a change and a few times after it.
void watchDevices(SequencerState& state);
// Stops the device thread and the timer, closes the devices and frees their buffers and lists.
void closeDevicesAndTimer(SequencerState& state);
