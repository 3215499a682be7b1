#pragma once
#include "transport/transport.h"

enum class RecordMode { replace = 1, overdub = 2 };

// Record from the start with a count-in.
void recordFromStart(Transport& transport, RecordMode mode);
// The record-from-start key and button: replace, but while the mixer is open and the track
// holds data, ask whether to overdub instead.
void recordFromStartAsking(Transport& transport);
