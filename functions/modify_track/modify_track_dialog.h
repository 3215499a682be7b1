#pragma once

struct Window;

// "&Modify Track...": channel, transposition, velocity, compression and quantization of the
// current track, each row only while its switch is on.
void modifyTrackCommand(Window* window);
