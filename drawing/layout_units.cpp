/*
 * Derives one zoom level's cell width, row height and font width from the window font plus that
 * level's extra sizes, taking row 0 for levels out of range.
 */
#include "drawing/layout_units.h"

LayoutUnits layoutUnits(const FontMetrics& windowFont, int zoomLevel) {
    const ZoomRow& row = kZoomRows[zoomLevel < 0 || zoomLevel >= kZoomLevels ? 0 : zoomLevel];
    int baseHeight = windowFont.height + windowFont.externalLeading;
    return {windowFont.averageCharWidth + 1 + row.extraWidth, baseHeight + row.extraHeight,
            windowFont.averageCharWidth + row.extraWidth, baseHeight};
}
