#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "driver/device_names.h"
#include "state/exports.h"
#include "driver/library_buffers.h"
#include "platform/midi/devices.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"

// Runs the library's start-up as the program does, on loopback devices and a manual timer,
// and checks that clean-up gives back every buffer it took.
struct LifecycleTest : ::testing::Test {
    SequencerState* state = nullptr;
    bool initialised = false;

    void SetUp() override;
    void TearDown() override;

    // The program's part: a zero block (as when the library is loaded) and its defaults.
    void resetToProgramDefaults();
    int16_t init();
    void cleanup();

    static std::map<void*, LibraryBuffer>& liveBuffers();
    static void failBuffer(LibraryBuffer which);  // the next allocations of it fail
};
