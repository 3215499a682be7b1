#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "state/sequencer_state.h"
#include "platform/ui/message_box.h"
#include "functions/track_function/tick_range.h"

struct Window;
struct FunctionDialog;

// The steps the dialogs of the track functions share.

// A refusal or warning in a message box with the program's title.
void warn(Window* window, const char* text, unsigned icon = kMbIconExclamation);
// The refusals of the commands that change one track: "Can't do this while recording!"
// and, for a track without data, "No data on this track!". True when one was shown.
bool refusedForTrack(Window* window, SequencerState& state, int pattern, int track);

// The whole track for locator mode 0; between the function locators for mode 1, none when
// the right one lies before the left one.
std::optional<TickRange> functionRange(int locatorMode);

// OK of a dialog that changes the current track over its locator range: the locator mode
// read from its combo box, the change made under the hourglass and the
// track shown again. Nothing changes when the locators are reversed.
using TrackChange = std::function<void(SequencerState& state, TickRange range, int pattern, int track)>;
void changeCurrentTrack(FunctionDialog& frame, int locatorCombo, int& locatorMode, const TrackChange& change);
