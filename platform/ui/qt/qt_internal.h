#pragma once
#include <atomic>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

class QAction;
class QMainWindow;
class QMenu;
class QScrollBar;

// A picture kept behind a widget: the program draws into it whenever it likes, the widget
// shows it on repaint. This gives the draw-at-any-time model of the program on Qt.
struct Surface {
    QWidget* widget = nullptr;
    QImage image;
    QColor background;
    bool needsPaint = true;
    int openCanvases = 0;
    QPainter painter;

    void fitToWidget();
    QPainter* open();
    void close();
};

struct Font {
    QFont font;
};

struct Canvas {
    Surface* surface = nullptr;
    QPainter* painter = nullptr;
    QColor penColor{0, 0, 0};
    Qt::PenStyle penStyle = Qt::SolidLine;
    bool hasPen = true;
    QColor brushColor{255, 255, 255};
    bool hasBrush = false;
    QColor textColor{0, 0, 0};
    QFont font;
};

struct Window {
    WindowClass windowClass;
    QMainWindow* frame = nullptr;
    QWidget* client = nullptr;  // the client area (a ClientWidget)
    QWidget* central = nullptr;  // holds the client area and the scroll bar
    QSize clientArea;            // the room beside the scroll bar, as last reported
    QSize clientExtent;          // the client area's own size; empty: all the room
    QScrollBar* scrollBar = nullptr;
    Surface surface;
    std::map<int, QAction*> actions;      // by command id
    std::vector<QMenu*> barMenus;         // drop-downs of the menu bar, in order
    std::map<int, int> timers;            // program id -> Qt timer id
    const AcceleratorTable* accelerators = nullptr;
    bool destroyed = false;
    QPoint lastPointer;  // client position of the last mouse event
    CursorKind cursor = CursorKind::Arrow;  // the client area's own cursor
    QRect requestedOuter;  // the outer rectangle last asked for, applied again once framed

    // Messages posted from a real-time thread (postMessageUnlocked): a fixed ring with one
    // producer, and an eventfd that wakes the window thread to empty it.
    struct UnlockedPost {
        Message message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    static constexpr size_t kUnlockedPosts = 256;
    UnlockedPost unlockedPosts[kUnlockedPosts];
    std::atomic<size_t> unlockedRead{0};
    std::atomic<size_t> unlockedWrite{0};
    int wakeFd = -1;
    bool catchesTerminate = false;  // SIGTERM and SIGHUP come as Message::Terminate
};

struct PopupMenu {
    QMenu* menu = nullptr;
    std::map<int, QAction*> actions;
};

QColor toQColor(Color color);
// Bytes of the song (names, texts) as shown: valid UTF-8 as UTF-8, anything else as Latin-1.
QString displayText(std::string_view bytes);
// What an edited text stores: the original bytes while the text shown is still theirs, else
// the text in Latin-1, one byte per character (a character beyond it as "?": callers ask
// beyondCharacters first).
std::string storedText(const QString& shown, const QByteArray& original);
// The characters of an edited text above highestCode, as itemCharactersBeyond gives them.
CharactersBeyond beyondCharacters(const QString& shown, const QByteArray& original, int highestCode);
// Builds the entries of a menu resource from index `first` into `menu`; returns the index
// after the matching EndPopup. Actions send Message::Command to the window when triggered.
int buildMenu(QMenu* menu, const MenuResource& resource, int first, Window* window,
              std::map<int, QAction*>& actions);
void buildMenuBar(Window* window);
// True when the key with these modifiers is in the window's accelerator table.
bool isAccelerator(const Window* window, int key, int modifiers);
// Offers a key to the accelerator table; true when it became a command.
bool translateAccelerator(Window* window, int key, int modifiers);
// keypad: the key came from the numeric keypad, which has codes of its own.
int keyCodeOf(int qtKey, bool keypad);
int modifiersOf(Qt::KeyboardModifiers modifiers);
void setKeyModifiers(int modifiers);
void noteMouseButtons(int buttons);
void setModalDepth(int delta);
QFont baseWindowFont();
