#pragma once

struct Window;

// Zoom level, units, fonts, field tree and push buttons; then keeps the window on screen.
void layoutWindow(Window* window);
void applyDefaultWindowSize(Window* window);
