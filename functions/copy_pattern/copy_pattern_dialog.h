#pragma once

struct Window;

// "C&opy Pattern...": every track with data of one pattern onto an empty pattern.
void copyPatternCommand(Window* window);
