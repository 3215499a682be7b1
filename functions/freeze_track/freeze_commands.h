#pragma once

struct Window;

// "Freeze &Quantize": the current track's notes keep the places quantize gave them and
// forget their played places; its quantize value becomes "NO".
void freezeQuantizeCommand(Window* window);
// "Freeze &Track Parameters": the current track's channel, compression, velocity offset,
// transpose and delay written into its events; all but the channel then read 0.
void freezeTrackParametersCommand(Window* window);

constexpr const char* kFreezeQuantizeQuestion = "Freeze quantize?";
constexpr const char* kFreezeParametersQuestion = "Freeze track parameters?";
