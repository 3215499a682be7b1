#pragma once
#include <cstdint>
#include <vector>

#include "editors/grid/grid_geometry.h"
#include "platform/ui/geometry.h"

struct Window;

// Where a note of the pitch from start to end shows in the note area, at least V/8 high;
// an empty rectangle when no part of it is in sight.
Rect noteRect(const GridGeometry& g, const GridState& grid, int pitch, int64_t start, int64_t end);
bool isEmpty(const Rect& rect);

// Inverts the frame of each rectangle: drawn twice, the frames are gone again.
void invertFrames(Window* window, const std::vector<Rect>& frames);

struct GroupChange;
struct SelectedNote;
// The notes of the group as the change would place them, those in sight.
std::vector<Rect> groupFrames(const GridGeometry& g, const GridState& grid, const std::vector<SelectedNote>& group,
                              const GroupChange& change);
