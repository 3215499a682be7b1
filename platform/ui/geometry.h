/*
 * Plain value types for rectangles, points, sizes and RGB colours, with small helpers that treat
 * every rectangle as half-open.
 */
#pragma once
#include <cstdint>

// Client pixels; right and bottom are exclusive, as for every rectangle of the program.
struct Rect {
    int left;
    int top;
    int right;
    int bottom;
};

struct Point {
    int x;
    int y;
};

struct Size {
    int width;
    int height;
};

// Half-open test: {0,0,10,10} contains (9,9) but not (10,0) or (0,10).
inline bool contains(const Rect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Right minus left: {2,3,10,7} is 8 wide and 4 high. If right is less than left the result is
// negative.
inline int width(const Rect& rect) { return rect.right - rect.left; }
inline int height(const Rect& rect) { return rect.bottom - rect.top; }

struct Color {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};
constexpr Color kMidGrey{128, 128, 128};
constexpr Color kLightGrey{192, 192, 192};
constexpr Color kDarkGrey{64, 64, 64};
constexpr Color kYellow{255, 255, 0};
constexpr Color kOrange{255, 128, 0};
constexpr Color kRed{255, 0, 0};
constexpr Color kDarkGreen{0, 128, 64};

// Equal only when all three channels match exactly.
inline bool operator==(const Color& a, const Color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
