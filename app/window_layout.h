#pragma once

struct Window;

// Zoom level, units, fonts, field tree and push buttons; then keeps the window on screen.
void layoutWindow(Window* window);
// Units, fonts, field tree and push buttons of the level shown, in the middle of the window.
void layoutPanels(Window* window);
// The client area as large as the panels of the level shown, in the middle of the window.
void centrePanels(Window* window);
void applyDefaultWindowSize(Window* window);
