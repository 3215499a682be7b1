#pragma once
#include "platform/ui/canvas.h"

constexpr int kZoomLevels = 6;

struct ZoomRow {
    int extraWidth;
    int extraHeight;
    int screenWidth;
    int screenHeight;
};

constexpr ZoomRow kZoomRows[kZoomLevels] = {
    {0, 0, 640, 480},   {2, 4, 800, 600},    {5, 10, 1024, 768},
    {6, 13, 1152, 864}, {8, 18, 1280, 1024}, {12, 24, 1600, 1200},
};

// Cell width H, row height V and font width W of one zoom level, from the window font.
struct LayoutUnits {
    int H;
    int V;
    int W;
    int baseHeight;  // unzoomed character height + external leading
};

LayoutUnits layoutUnits(const FontMetrics& windowFont, int zoomLevel);
