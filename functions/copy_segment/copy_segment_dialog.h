#pragma once

struct Window;

// "Copy Track &Segment..." (one track) and "Copy Pattern S&egment..." (all 24 tracks).
void copySegmentCommand(Window* window, bool wholePattern);
