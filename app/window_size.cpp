/*
 * Computes window geometry from the zoom table kZoomRows: the zoom level that applies, a window
 * rectangle kept on screen or centred for a level, and the extent the main panels need. That
 * extent comes from building the field tree and measuring its upper frame and lower panel.
 * fittingZoomLevel steps down the levels through panelExtent until the panels fit.
 */
#include "app/window_size.h"

#include <algorithm>

#include "drawing/main_layout.h"

namespace {
// The window may sit up to 4 beyond the screen's left or top edge.
constexpr int kOffScreenMargin = -4;
}

int chooseZoomLevel(int zoomLevel, Size screen) {
    // A stored level in range wins; else the first row whose screen width matches exactly; else 0.
    if (zoomLevel >= 0 && zoomLevel < kZoomLevels) return zoomLevel;
    for (int level = 0; level < kZoomLevels; ++level) {
        if (kZoomRows[level].screenWidth == screen.width) return level;
    }
    return 0;
}

Rect keepOnScreen(const Rect& window, Size screen, Size minimum) {
    Rect placed = window;
    // Clamped so that at least the minimum width stays visible: a screen 1024 wide with minimum
    // 600 turns left 900 into 424, and left -10 into -4. right and bottom hold width and height
    // here and are only raised to the minimum.
    placed.left = std::max(kOffScreenMargin, std::min(placed.left, screen.width - minimum.width));
    placed.top = std::max(kOffScreenMargin, std::min(placed.top, screen.height - minimum.height));
    placed.right = std::max(placed.right, minimum.width);
    placed.bottom = std::max(placed.bottom, minimum.height);
    return placed;
}

Rect defaultWindowRect(int zoomLevel, Size screen) {
    const ZoomRow& row = kZoomRows[chooseZoomLevel(zoomLevel, screen)];
    // A screen smaller than the row's size gives a negative offset, held at -4.
    int left = std::max(kOffScreenMargin, (screen.width - row.screenWidth) / 2);
    int top = std::max(kOffScreenMargin, (screen.height - row.screenHeight) / 2);
    return {left, top, row.screenWidth, row.screenHeight};
}

PanelExtent panelExtent(const LayoutUnits& units) {
    MainTree tree{};
    buildMainTree(tree, units, true);
    Rect upper{}, lower{};
    findFieldRect(tree.root(), kUpperFrame, upper);
    findFieldRect(tree.root(), kLowerPanel, lower);
    const int right = std::max(upper.right, lower.right);
    const int bottom = std::max(upper.bottom, lower.bottom);
    const int left = std::min(upper.left, lower.left);
    // needed is one past the right and bottom edges. centred adds the left margin and the upper
    // frame's top margin: edges 699 and 499, left 6 and top 8 give 700x500 and 706x508.
    return {{right + 1, bottom + 1}, {right + 1 + left, bottom + 1 + upper.top}};
}

int fittingZoomLevel(int chosenLevel, Size room, const FontMetrics& windowFont) {
    // A chosen level out of range is clamped first. Level 0 is never measured; it is returned when
    // no higher level fits.
    for (int level = std::clamp(chosenLevel, 0, kZoomLevels - 1); level > 0; --level) {
        const Size needed = panelExtent(layoutUnits(windowFont, level)).needed;
        if (needed.width <= room.width && needed.height <= room.height) return level;
    }
    return 0;
}
