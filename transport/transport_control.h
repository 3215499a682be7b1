#pragma once
#include <cstdint>

#include "transport/transport.h"

constexpr const char* kInternalRecordActiveMessage = "Can't do this while\nInternal Record is actived!";

// The position the transport is heading to: the pending one while playing.
uint32_t headingPosition(Transport& transport);
void locate(Transport& transport, uint32_t t);
void saveCycleStart(Transport& transport);
void playFromStart(Transport& transport);
void continuePlay(Transport& transport);
void pauseContinue(Transport& transport);
void stopButton(Transport& transport);
void stopTransport(Transport& transport, int mode);
void returnToStart(Transport& transport, int mode);
// direction -1 or +1; tenBars with the decrease mouse button.
void stepBars(Transport& transport, int direction, bool tenBars);

void storePositionMemory(Transport& transport, int index);
void recallPositionMemory(Transport& transport, int index);
void storeLocatorMemory(Transport& transport, int index);
void recallLocatorMemory(Transport& transport, int index);
// F12.
void releaseAndReset(Transport& transport);

// False (with the message shown) when refused.
bool toggleCycle(Transport& transport);
bool togglePunch(Transport& transport);

// What the main window shows after a periodic update.
enum class TransportShown { unchanged, playing, recording, stopped };
// Every 10 ms from the main window's timer: pending locate, song position output, the
// engine's reports.
TransportShown periodicUpdate(Transport& transport);
