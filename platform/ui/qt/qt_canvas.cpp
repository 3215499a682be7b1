/*
 * Implements the canvas interface on Qt by drawing into an off-screen image held by a window's
 * Surface. Every Canvas on a surface shares the surface's one QPainter: the first open canvas
 * begins it, and the last release ends it and asks the widget to repaint. Pen, brush, text colour
 * and font live on each Canvas and are applied to the shared painter just before each drawing
 * call. Fonts are DejaVu faces sized to fit a requested cell. Pictures are SVG resources whose
 * renderers and rendered images are cached in static tables for the program's lifetime.
 */
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <QHash>
#include <algorithm>

#include "platform/ui/qt/qt_internal.h"

// Image size is in device pixels: a 640×480 widget at ratio 1.5 gets 960×720, while drawing
// coordinates stay 640×480. It is at least 1×1 so an empty widget still has a valid image. When
// nothing changed it returns at once and keeps the picture; otherwise the old content is lost and
// the new image starts in the background colour.
void Surface::fitToWidget() {
    qreal ratio = widget->devicePixelRatioF();
    QSize pixels = widget->size() * ratio;
    if (image.size() == pixels && image.devicePixelRatio() == ratio) return;
    image = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    needsPaint = true;
}

QPainter* Surface::open() {
    // Nested opens share one painter, and the image is refitted only when no canvas is open, so it
    // is never replaced under an active painter.
    if (openCanvases++ == 0) {
        fitToWidget();
        painter.begin(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
    return &painter;
}

void Surface::close() {
    // Only the last close ends the painter and schedules the widget update that shows the drawing.
    if (--openCanvases == 0) {
        painter.end();
        widget->update();
    }
}

QColor toQColor(Color color) { return QColor(color.red, color.green, color.blue); }

// The starting font of every canvas and the source of windowFontMetrics, so default text and
// layout units agree.
QFont baseWindowFont() {
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    // 14 pixels: an average width of 7 and a cell of 16, the layout's units at 640*480.
    font.setPixelSize(14);
    return font;
}

namespace {

Canvas* openCanvas(Surface& surface) {
    auto* canvas = new Canvas;
    canvas->surface = &surface;
    canvas->painter = surface.open();
    canvas->font = baseWindowFont();
    // Set on the shared painter because an earlier canvas may have selected another font.
    canvas->painter->setFont(canvas->font);
    return canvas;
}

// Width 0 with a cosmetic pen draws one device pixel wide at any pixel ratio. The pen and brush
// are reapplied on every call because drawText replaces the shared painter's pen with the text
// colour.
void applyPen(Canvas* canvas) {
    if (canvas->hasPen) {
        QPen pen(canvas->penColor, 0, canvas->penStyle);
        pen.setCosmetic(true);
        canvas->painter->setPen(pen);
    } else {
        canvas->painter->setPen(Qt::NoPen);
    }
    canvas->painter->setBrush(canvas->hasBrush ? QBrush(canvas->brushColor) : QBrush(Qt::NoBrush));
}

QString toQString(std::string_view text) { return displayText(text); }

}  // namespace

Canvas* beginPaint(Window* window) {
    window->surface.fitToWidget();
    Canvas* canvas = openCanvas(window->surface);
    // Clears the whole client area, so every paint starts from the background.
    canvas->painter->fillRect(QRect(QPoint(0, 0), window->client->size()), window->surface.background);
    return canvas;
}

void endPaint(Window*, Canvas* canvas) { releaseCanvas(canvas); }

Canvas* windowCanvas(Window* window) { return openCanvas(window->surface); }

// Closes the surface before freeing the canvas; the pointer must not be used afterwards.
void releaseCanvas(Canvas* canvas) {
    canvas->surface->close();
    delete canvas;
}

void setPen(Canvas* canvas, Color color, PenStyle style) {
    canvas->penColor = toQColor(color);
    canvas->penStyle = style == PenStyle::Solid ? Qt::SolidLine
                     : style == PenStyle::Dash  ? Qt::DashLine
                                                : Qt::DotLine;
    canvas->hasPen = true;
}

void setNoPen(Canvas* canvas) { canvas->hasPen = false; }

void setBrush(Canvas* canvas, Color color) {
    canvas->brushColor = toQColor(color);
    canvas->hasBrush = true;
}

void setNoBrush(Canvas* canvas) { canvas->hasBrush = false; }

void fillRect(Canvas* canvas, const Rect& rect, Color color) {
    canvas->painter->fillRect(QRect(rect.left, rect.top, width(rect), height(rect)), toQColor(color));
}

// For {0,0,10,10} the brush fills columns 0–9. The outline is given as QRect(0,0,9,9), which a
// one-pixel pen draws through column 9 as well, keeping right and bottom exclusive. The brush is
// cleared first because the fill above already covered the inside.
void drawRectangle(Canvas* canvas, const Rect& rect) {
    applyPen(canvas);
    if (canvas->hasBrush) {
        canvas->painter->fillRect(QRect(rect.left, rect.top, width(rect), height(rect)),
                                  canvas->brushColor);
    }
    if (canvas->hasPen) {
        canvas->painter->setBrush(Qt::NoBrush);
        canvas->painter->drawRect(QRect(rect.left, rect.top, width(rect) - 1, height(rect) - 1));
    }
}

void drawPolyline(Canvas* canvas, const Point* points, int count) {
    applyPen(canvas);
    QPolygon polygon;
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    canvas->painter->drawPolyline(polygon);
}

void drawLine(Canvas* canvas, int x1, int y1, int x2, int y2) {
    applyPen(canvas);
    canvas->painter->drawLine(x1, y1, x2, y2);
}

void drawEllipse(Canvas* canvas, const Rect& rect) {
    applyPen(canvas);
    // Antialiasing is on only for the curve, so later lines and rectangles stay pixel-sharp.
    canvas->painter->setRenderHint(QPainter::Antialiasing, true);
    canvas->painter->drawEllipse(QRectF(rect.left, rect.top, width(rect) - 1, height(rect) - 1));
    canvas->painter->setRenderHint(QPainter::Antialiasing, false);
}

void drawArc(Canvas* canvas, const Rect& rect, int startDegrees, int spanDegrees) {
    applyPen(canvas);
    canvas->painter->setRenderHint(QPainter::Antialiasing, true);
    canvas->painter->drawArc(QRectF(rect.left, rect.top, width(rect) - 1, height(rect) - 1),
                             startDegrees * 16, spanDegrees * 16);
    canvas->painter->setRenderHint(QPainter::Antialiasing, false);
}

// XOR with white flips every channel: (0,128,64) becomes (255,127,191), and a second call restores
// it. save/restore keeps the XOR mode off the shared painter afterwards.
void invertRect(Canvas* canvas, const Rect& rect) {
    QPainter* painter = canvas->painter;
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->fillRect(QRect(rect.left, rect.top, width(rect), height(rect)), Qt::white);
    painter->restore();
}

void setClip(Canvas* canvas, const Rect& rect) {
    canvas->painter->setClipRect(QRect(rect.left, rect.top, width(rect), height(rect)));
}

// Turns clipping off entirely rather than restoring an earlier clip.
void clearClip(Canvas* canvas) { canvas->painter->setClipping(false); }

// The caller owns the returned font and frees it with destroyFont.
Font* createFont(const FontSpec& wanted) {
    auto* font = new Font;
    QFont& f = font->font;
    f.setFamily(wanted.fixedPitch ? "DejaVu Sans Mono" : "DejaVu Sans");
    f.setStyleHint(wanted.fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setFixedPitch(wanted.fixedPitch);
    f.setWeight(wanted.weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferFullHinting);
    // The largest pixel size whose character cell fits the requested height.
    int pixels = std::max(4, wanted.height);
    f.setPixelSize(pixels);
    // For a requested height of 16 this tries 16, 15, … and keeps the first size whose cell height
    // is at most 16. It stops at 4 pixels even if that cell is still taller.
    while (pixels > 4 && QFontMetrics(f).height() > wanted.height) {
        f.setPixelSize(--pixels);
    }
    // Only narrows the font: stretch is 100 × wanted ÷ natural, clamped to 60–100. Wanted 6 with
    // natural 8 gives 75; wanted 3 gives 37, raised to 60. A wanted width above natural leaves the
    // face unchanged.
    if (wanted.width > 0) {
        int natural = QFontMetrics(f).averageCharWidth();
        if (natural > 0 && natural > wanted.width) {
            f.setStretch(std::clamp(100 * wanted.width / natural, 60, 100));
        }
    }
    return font;
}

void destroyFont(Font* font) { delete font; }

FontMetrics fontMetrics(const Font* font) {
    QFontMetrics metrics(font->font);
    return {metrics.averageCharWidth(), metrics.height(), metrics.ascent(), metrics.leading()};
}

FontMetrics windowFontMetrics() {
    QFontMetrics metrics(baseWindowFont());
    // Qt's leading can be negative; it is clamped to 0 here.
    return {metrics.averageCharWidth(), metrics.height(), metrics.ascent(), std::max(0, metrics.leading())};
}

void selectFont(Canvas* canvas, const Font* font) {
    // The QFont is copied into the canvas, and textWidth and drawText measure with that copy.
    canvas->font = font->font;
    canvas->painter->setFont(canvas->font);
}

int textWidth(Canvas* canvas, std::string_view text) {
    return QFontMetrics(canvas->font).horizontalAdvance(toQString(text));
}

void setTextColor(Canvas* canvas, Color color) { canvas->textColor = toQColor(color); }

void drawText(Canvas* canvas, int x, int y, std::string_view text, TextAlign align) {
    QString s = toQString(text);
    QFontMetrics metrics(canvas->font);
    int w = metrics.horizontalAdvance(s);
    // y is the cell top, so the baseline is y + ascent. Centring uses integer halving: width 41 at
    // x 100 starts at 80.
    int left = align == TextAlign::Left ? x : align == TextAlign::Right ? x - w : x - w / 2;
    canvas->painter->setPen(canvas->textColor);
    canvas->painter->drawText(QPoint(left, y + metrics.ascent()), s);
}

// Example: x 10, stops {50,100}, "ab\tc". If "ab" is 12 wide it is drawn at 10, the cursor moves
// to max(22, 60) = 60, and "c" is drawn at 60. Tabs beyond tabCount just continue after the text.
// A trailing tab draws a final empty piece.
void drawTabbedText(Canvas* canvas, int x, int y, std::string_view text, const int* tabStops,
                    int tabCount) {
    int tab = 0;
    size_t start = 0;
    int cursor = x;
    while (start <= text.size()) {
        size_t end = text.find('\t', start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        drawText(canvas, cursor, y, piece);
        if (end == std::string_view::npos) break;
        cursor += textWidth(canvas, piece);
        if (tab < tabCount) {
            cursor = std::max(cursor, x + tabStops[tab++]);
        }
        start = end + 1;
    }
}

void drawCenteredText(Canvas* canvas, const Rect& rect, std::string_view text) {
    canvas->painter->setPen(canvas->textColor);
    // One line only; text too long for the rectangle is not wrapped.
    canvas->painter->drawText(QRect(rect.left, rect.top, width(rect), height(rect)),
                              Qt::AlignCenter | Qt::TextSingleLine, toQString(text));
}

namespace {

// The key is lower-cased, so "RECORD_UP" loads ":/pictures/record_up.svg". A picture that fails to
// load is cached as null and never retried, and renderers are never freed.
QSvgRenderer* pictureRenderer(std::string_view name) {
    static QHash<QString, QSvgRenderer*> renderers;
    QString key = toQString(name).toLower();
    auto found = renderers.find(key);
    if (found != renderers.end()) return found.value();
    auto* renderer = new QSvgRenderer(":/pictures/" + key + ".svg");
    if (!renderer->isValid()) {
        delete renderer;
        renderer = nullptr;
    }
    renderers.insert(key, renderer);
    return renderer;
}

}  // namespace

Size pictureSize(std::string_view name) {
    QSvgRenderer* renderer = pictureRenderer(name);
    // A missing or invalid picture measures {0,0}.
    if (!renderer) return {0, 0};
    QSize size = renderer->defaultSize();
    return {size.width(), size.height()};
}

void drawPicture(Canvas* canvas, std::string_view name, int x, int y) {
    // Rendered once per picture and pixel ratio; painting copies the pixels.
    static QHash<QString, QImage> rendered;
    qreal ratio = canvas->surface->image.devicePixelRatio();
    // Keyed by name as given plus ratio, e.g. "RECORD_UP@2". Different spellings of a name get
    // separate images but share one renderer.
    QString key = toQString(name) + "@" + QString::number(ratio);
    auto found = rendered.find(key);
    if (found == rendered.end()) {
        QSvgRenderer* renderer = pictureRenderer(name);
        if (!renderer) return;
        QSize size = renderer->defaultSize();
        // Rendered at default size × ratio device pixels, then tagged with the ratio so drawImage
        // places it at its default logical size.
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer->render(&painter);
        painter.end();
        image.setDevicePixelRatio(ratio);
        found = rendered.insert(key, image);
    }
    canvas->painter->drawImage(QPoint(x, y), found.value());
}

Color systemWindowColor() {
    // Palette colours converted to plain RGB; alpha is dropped.
    QColor c = QGuiApplication::palette().color(QPalette::Base);
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

Color systemWindowTextColor() {
    QColor c = QGuiApplication::palette().color(QPalette::Text);
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}
