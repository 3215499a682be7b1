#pragma once

struct Window;

constexpr int kAboutTimerId = 2;
constexpr unsigned kAboutSelfCloseMs = 5000;

// The about box; only the first one, at start-up, closes itself after 5000 ms.
void showAboutBox(Window* window);
