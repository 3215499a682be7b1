#pragma once
#include <string_view>

#include "platform/ui/geometry.h"

struct Window;
struct Dialog;

// A drawing surface: the window's or a dialog's picture, drawn into at any time and shown
// on the next repaint. Pens and brushes are plain colours set before drawing.
struct Canvas;
struct Font;

enum class PenStyle { Solid, Dash, Dot };
enum class TextAlign { Left, Right, Center };

struct FontSpec {
    int height;       // pixels, character cell
    int width;        // average character width in pixels; 0 = the face's own
    int weight;       // 400 normal, 700 bold
    bool fixedPitch;  // monospace family instead of the proportional sans-serif one
};

struct FontMetrics {
    int averageCharWidth;
    int height;            // character height (ascent + descent)
    int ascent;
    int externalLeading;
};

// Paint message: begin and end around the drawing of the whole client area.
Canvas* beginPaint(Window* window);
void endPaint(Window* window, Canvas* canvas);
// Drawing outside the paint message (live refresh); the window shows it soon after release.
Canvas* windowCanvas(Window* window);
Canvas* dialogCanvas(Dialog* dialog);
void releaseCanvas(Canvas* canvas);

void setPen(Canvas* canvas, Color color, PenStyle style = PenStyle::Solid);
void setNoPen(Canvas* canvas);
void setBrush(Canvas* canvas, Color color);
void setNoBrush(Canvas* canvas);

void fillRect(Canvas* canvas, const Rect& rect, Color color);
// Outline with the pen, inside with the brush; right and bottom exclusive.
void drawRectangle(Canvas* canvas, const Rect& rect);
void drawPolyline(Canvas* canvas, const Point* points, int count);
void drawLine(Canvas* canvas, int x1, int y1, int x2, int y2);
void drawEllipse(Canvas* canvas, const Rect& rect);
// Angles in degrees, counter-clockwise from three o'clock.
void drawArc(Canvas* canvas, const Rect& rect, int startDegrees, int spanDegrees);
void invertRect(Canvas* canvas, const Rect& rect);

void setClip(Canvas* canvas, const Rect& rect);
void clearClip(Canvas* canvas);

Font* createFont(const FontSpec& wanted);
void destroyFont(Font* font);
FontMetrics fontMetrics(const Font* font);
// Metrics of the window's default font, the base of the layout units.
FontMetrics windowFontMetrics();
void selectFont(Canvas* canvas, const Font* font);
int textWidth(Canvas* canvas, std::string_view text);

void setTextColor(Canvas* canvas, Color color);
// x is the left, right or centre of the text by align; y is the top of the character cell.
void drawText(Canvas* canvas, int x, int y, std::string_view text, TextAlign align = TextAlign::Left);
// Tabs ('\t') jump to the given stops, measured from x.
void drawTabbedText(Canvas* canvas, int x, int y, std::string_view text, const int* tabStops,
                    int tabCount);
// One line centred horizontally and vertically in the rectangle.
void drawCenteredText(Canvas* canvas, const Rect& rect, std::string_view text);

// A picture of the resources by name ("RECORD_UP"), unscaled, top-left at (x, y).
void drawPicture(Canvas* canvas, std::string_view name, int x, int y);
Size pictureSize(std::string_view name);

Color systemWindowColor();
Color systemWindowTextColor();
