#pragma once

struct Window;

// Zoom level, units, fonts, field tree and push buttons; then keeps the window on screen.
void layoutWindow(Window* window);
// Shows the largest zoom level up to the chosen one that fits the window as it is now, in
// the middle of it.
void fitZoomToWindow(Window* window);
// The client area as large as the panels of the level shown, in the middle of the window.
void centrePanels(Window* window);
void applyDefaultWindowSize(Window* window);
