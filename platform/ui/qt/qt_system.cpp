/*
 * Keeps the input state, cursors, clock, screen facts, single-instance lock and key translation.
 * Mouse buttons and keyboard modifiers are only remembered here: the window code stores them as
 * events arrive, and the rest of the program reads them back. Cursors other than the arrow and the
 * hourglass are drawn from SVG resources into 32 by 32 pixmaps each time one is asked for. Qt key
 * codes are turned into the program's own codes, with a separate table for the keypad.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleHints>
#include <QSvgRenderer>
#include <QPixmap>
#include <QPainter>
#include <map>
#include <memory>

#include "platform/ui/keys.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/system.h"

namespace {

// Bit 1 is the left button and bit 2 the right, as buttonBit sets them.
int buttonsDown = 0;
int modifiersDown = 0;

// hotX and hotY are the pointer's hot spot within the 32 by 32 image; the SVG is drawn to fill the
// pixmap.
QCursor namedCursor(const char* file, int hotX, int hotY) {
    QSvgRenderer renderer(QString(":/cursors/") + file + ".svg");
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return QCursor(pixmap, hotX, hotY);
}

QCursor cursorOf(CursorKind cursor) {
    switch (cursor) {
        // Arrow falls through to the arrow cursor below.
        case CursorKind::Arrow: break;
        case CursorKind::Hourglass: return Qt::WaitCursor;
        case CursorKind::Move: return namedCursor("move_cursor", 16, 16);
        case CursorKind::PointFinger: return namedCursor("point_fing", 10, 2);
        case CursorKind::Magnify: return namedCursor("magnify_glas", 12, 12);
        case CursorKind::Pencil: return namedCursor("pencil", 3, 29);
        case CursorKind::Eraser: return namedCursor("eraser", 6, 26);
    }
    return Qt::ArrowCursor;
}

}  // namespace

void noteMouseButtons(int buttons) { buttonsDown = buttons; }
int mouseButtonsDown() { return buttonsDown; }
void setKeyModifiers(int modifiers) { modifiersDown = modifiers; }
int keyModifiers() { return modifiersDown; }

void setCursor(CursorKind cursor) {
    // The current override is dropped before another is set, so overrides never pile up on Qt's
    // stack; Arrow only removes it.
    QGuiApplication::restoreOverrideCursor();
    if (cursor != CursorKind::Arrow) QGuiApplication::setOverrideCursor(cursorOf(cursor));
}

void setWindowCursor(Window* window, CursorKind cursor) {
    // Remembering the cursor lets a repeat of the same one skip rebuilding it from its SVG.
    if (window->cursor == cursor) return;
    window->cursor = cursor;
    window->client->setCursor(cursorOf(cursor));
}

CursorKind windowCursor(const Window* window) { return window->cursor; }

uint32_t systemMs() {
    // Starts on the first call, so times count from then; the 32-bit value wraps after 2^32 ms,
    // about 49.7 days.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return static_cast<uint32_t>(clock.elapsed());
}

Size screenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, a fixed 1024 by 768 is reported.
    if (!screen) return {1024, 768};
    QSize size = screen->size();
    return {size.width(), size.height()};
}

Size minimumWindowSize() { return {112, 27}; }

void setDoubleClickTime(int ms) { QApplication::setDoubleClickInterval(ms); }
int doubleClickTime() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

bool claimSingleInstance(const std::string& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The runtime folder may be unknown, and then the temporary folder holds the lock.
    if (folder.isEmpty()) folder = QDir::tempPath();
    // Held until the process ends; a second claim by the same copy succeeds.
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    QString path = folder + "/" + QString::fromStdString(name) + ".lock";
    if (held.count(path)) return true;
    auto lock = std::make_unique<QLockFile>(path);
    // A stale time of zero turns off QLockFile's age-based stale check, so an old lock is never
    // taken over for its age; tryLock(0) fails at once instead of waiting.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    held[path] = std::move(lock);
    return true;
}

// Only Shift, Control and Alt are kept; the keypad flag and others are dropped.
int modifiersOf(Qt::KeyboardModifiers modifiers) {
    int result = 0;
    if (modifiers & Qt::ShiftModifier) result |= kModShift;
    if (modifiers & Qt::ControlModifier) result |= kModControl;
    if (modifiers & Qt::AltModifier) result |= kModAlt;
    return result;
}

namespace {

// With Num Lock off the keypad's 0 and "." arrive as Insert and Delete.
int keypadCodeOf(int qtKey) {
    // Keypad digits map in order: Qt::Key_7 becomes kKeyPad0 + 7.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return kKeyPad0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
        case Qt::Key_Insert: return kKeyPad0;
        case Qt::Key_Asterisk: return kKeyPadMultiply;
        case Qt::Key_Plus: return kKeyPadAdd;
        case Qt::Key_Enter: return kKeyPadEnter;
        case Qt::Key_Minus: return kKeyPadSubtract;
        case Qt::Key_Period:
        case Qt::Key_Comma:
        case Qt::Key_Delete: return kKeyPadDecimal;
        case Qt::Key_Slash: return kKeyPadDivide;
        // Zero tells keyCodeOf to fall back to the ordinary table.
        default: return 0;
    }
}

}  // namespace

// Returns 0 for keys the program has no code for, and callers drop those.
int keyCodeOf(int qtKey, bool keypad) {
    if (keypad) {
        if (int code = keypadCodeOf(qtKey)) return code;
    }
    // Letters and digits pass through unchanged: Qt's codes for them are their upper-case ASCII
    // values.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    // F1 to F12 map in order; F13 and above give 0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return kKeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return kKeyBackspace;
        case Qt::Key_Tab: return kKeyTab;
        // The keypad's Enter gives kKeyReturn only when keypad mapping was not asked for.
        case Qt::Key_Return:
        case Qt::Key_Enter: return kKeyReturn;
        case Qt::Key_Escape: return kKeyEscape;
        case Qt::Key_Space: return kKeySpace;
        case Qt::Key_PageUp: return kKeyPageUp;
        case Qt::Key_PageDown: return kKeyPageDown;
        case Qt::Key_End: return kKeyEnd;
        case Qt::Key_Home: return kKeyHome;
        case Qt::Key_Left: return kKeyLeft;
        case Qt::Key_Up: return kKeyUp;
        case Qt::Key_Right: return kKeyRight;
        case Qt::Key_Down: return kKeyDown;
        case Qt::Key_Insert: return kKeyInsert;
        case Qt::Key_Delete: return kKeyDelete;
        // Punctuation keys give their own characters.
        case Qt::Key_Plus: return '+';
        case Qt::Key_Equal: return '=';
        case Qt::Key_Minus: return '-';
        case Qt::Key_Asterisk: return '*';
        case Qt::Key_Slash: return '/';
        case Qt::Key_Period: return '.';
        case Qt::Key_Comma: return ',';
        default: return 0;
    }
}
