/*
 * Creates and runs the program's main window on Qt: a QMainWindow frame holds a central widget,
 * which places a client widget and an optional vertical scroll bar. Input, paint, timer and posted
 * events on the client all end in deliver, which calls the window class's procedure and drops
 * everything but Destroy once the window is destroyed. sendMessage calls the procedure at once,
 * postMessage queues a Qt event on the client, and postMessageUnlocked fills a fixed ring that is
 * read on the window thread when an eventfd wakes a socket notifier. SIGTERM and SIGHUP reach the
 * window through a second eventfd written by the signal handler. destroyWindow sends Destroy first
 * and frees the Window only when Qt deletes the frame.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QWidget>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "platform/ui/keys.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/system.h"

namespace {

// Lives until the process ends: destroying it among the static destructors would run after
// Qt's own globals are gone.
QApplication* application = nullptr;

// The Qt event type that carries postMessage's messages to the client widget.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 1);

// Qt deletes the event once it has been delivered.
struct PostedMessage : QEvent {
    PostedMessage(Message m, uintptr_t w, intptr_t l)
        : QEvent(kPostedMessage), message(m), wParam(w), lParam(l) {}
    Message message;
    uintptr_t wParam;
    intptr_t lParam;
};

intptr_t deliver(Window* window, Message message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    // After destroyed is set, messages are dropped and 0 is returned; only Destroy would still
    // reach the procedure.
    if (window->destroyed && message != Message::Destroy) return 0;
    return window->windowClass.procedure(window, message, wParam, lParam);
}

// Other buttons give 0, which the client widget ignores apart from noting the pointer.
int buttonBit(Qt::MouseButton button) {
    if (button == Qt::LeftButton) return 1;
    if (button == Qt::RightButton) return 2;
    return 0;
}

// Delivers what postMessageUnlocked queued, on the window thread.
void deliverUnlockedPosts(Window* window) {
    uint64_t wakes = 0;
    // Reading the eventfd resets its counter, so one read covers any number of wakes; a failed
    // read leaves the posts for the next wake.
    if (read(window->wakeFd, &wakes, sizeof wakes) < 0) return;
    size_t read = window->unlockedRead.load(std::memory_order_relaxed);
    // Acquiring the writer's index makes the slot's contents visible before they are copied.
    while (read != window->unlockedWrite.load(std::memory_order_acquire)) {
        const Window::UnlockedPost post = window->unlockedPosts[read % Window::kUnlockedPosts];
        // The read index moves on before delivery, so the slot is free again while the procedure
        // runs, even if it posts more.
        window->unlockedRead.store(++read, std::memory_order_release);
        deliver(window, post.message, post.wParam, post.lParam);
    }
}

// Written by the signal handler, read on the window thread: a write is all a handler may do.
int terminateFd = -1;

void onTerminateSignal(int) {
    // errno is restored because write may change it under the interrupted code.
    const int saved = errno;
    const uint64_t one = 1;
    // A full counter means a wake is pending anyway.
    [[maybe_unused]] const ssize_t written = ::write(terminateFd, &one, sizeof one);
    errno = saved;
}

void setTerminateHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal carry on instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void listenForUnlockedPosts(Window* window) {
    // Non-blocking: a read with no wakes and a write to a full counter both fail at once rather
    // than wait.
    window->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Without an eventfd, postMessageUnlocked drops every message for this window.
    if (window->wakeFd < 0) return;
    // Parented to the client, so it is deleted along with the client widget.
    auto* notifier = new QSocketNotifier(window->wakeFd, QSocketNotifier::Read, window->client);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [window] { deliverUnlockedPosts(window); });
}

// A key goes to the accelerator table first, then to the window procedure.
void deliverKey(Window* window, QKeyEvent* event) {
    // Modifiers are stored before translation, so the procedure and accelerators see the current
    // ones through keyModifiers.
    int modifiers = modifiersOf(event->modifiers());
    setKeyModifiers(modifiers);
    int key = keyCodeOf(event->key(), event->modifiers() & Qt::KeypadModifier);
    // Keys with no program code go nowhere.
    if (key == 0) return;
    if (translateAccelerator(window, key, modifiers)) return;
    deliver(window, Message::KeyDown, static_cast<uintptr_t>(key));
}

// Keys pressed while another part of the frame has the focus (the menu bar after a menu was
// closed with Escape, say) are the program's all the same: the accelerators and keys work
// wherever the focus is. Alt with a letter still opens a menu, and the menu bar keeps its
// arrows, Return and Escape while one of its titles is highlighted.
class FrameKeys : public QObject {
public:
    explicit FrameKeys(Window* window) : QObject(window->frame), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Filters on the whole application see keys for every object; keys already on their way to
        // the client are left to its keyPressEvent.
        if (event->type() != QEvent::KeyPress || watched == window_->client) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets inside this window's frame are taken; a widget in another top-level window
        // is left alone.
        if (!widget || widget->window() != window_->frame || window_->destroyed) return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (!isProgramKey(widget, keyEvent)) return false;
        // Focus moves back to the client first, so later keys go to it directly.
        window_->client->setFocus();
        deliverKey(window_, keyEvent);
        // Consumed, so the widget that had the focus never sees the key.
        return true;
    }

private:
    bool isProgramKey(QWidget* widget, const QKeyEvent* event) const {
        const int modifiers = modifiersOf(event->modifiers());
        const int key = keyCodeOf(event->key(), event->modifiers() & Qt::KeypadModifier);
        if (key == 0) return false;
        // An accelerator wins even with Alt held; after that, Alt combinations are left to the
        // menu bar.
        if (isAccelerator(window_, key, modifiers)) return true;
        if (modifiers & kModAlt) return false;
        auto* bar = qobject_cast<QMenuBar*>(widget);
        // Outside the menu bar, or on it with no title highlighted, every key that has a code goes
        // to the program.
        if (!bar || !bar->activeAction()) return true;
        switch (event->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Return:
            // These move among or open the highlighted bar titles, so the bar keeps them.
            case Qt::Key_Escape: return false;
            default: return true;
        }
    }

    Window* window_;
};

}  // namespace

// The client area: receives input and shows the window's surface.
class ClientWidget : public QWidget {
public:
    // Strong focus takes keys after a click or Tab; mouse tracking reports moves with no button
    // held; opaque painting skips Qt's background fill, since each paint draws the surface image
    // from the top-left corner.
    explicit ClientWidget(Window* window) : window_(window) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The surface is fitted to the widget first; the procedure repaints only after invalidate
        // or a resize, and otherwise the last image is drawn again.
        window_->surface.fitToWidget();
        if (window_->surface.needsPaint) {
            window_->surface.needsPaint = false;
            deliver(window_, Message::Paint);
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), window_->surface.image);
    }
    void resizeEvent(QResizeEvent*) override {
        // The next paint then asks the procedure to redraw.
        window_->surface.needsPaint = true;
    }
    void mousePressEvent(QMouseEvent* event) override {
        int bit = buttonBit(event->button());
        window_->lastPointer = event->position().toPoint();
        setKeyModifiers(modifiersOf(event->modifiers()));
        // Other buttons still update the pointer and modifiers but send nothing.
        if (!bit) return;
        held_ |= bit;
        noteMouseButtons(held_);
        deliver(window_, bit == 1 ? Message::LeftButtonDown : Message::RightButtonDown, 0,
                packPoint(event->position().toPoint().x(), event->position().toPoint().y()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        int bit = buttonBit(event->button());
        window_->lastPointer = event->position().toPoint();
        setKeyModifiers(modifiersOf(event->modifiers()));
        if (!bit) return;
        held_ &= ~bit;
        noteMouseButtons(held_);
        deliver(window_, bit == 1 ? Message::LeftButtonUp : Message::RightButtonUp, 0,
                packPoint(event->position().toPoint().x(), event->position().toPoint().y()));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        int bit = buttonBit(event->button());
        // Qt sends a double click in place of the second press, so the held bit is set here as for
        // a press; a right double click reaches the procedure as a plain RightButtonDown.
        held_ |= bit;
        noteMouseButtons(held_);
        QPoint p = event->position().toPoint();
        window_->lastPointer = p;
        if (bit == 1) {
            deliver(window_, Message::LeftDoubleClick, 0, packPoint(p.x(), p.y()));
        } else if (bit == 2) {
            deliver(window_, Message::RightButtonDown, 0, packPoint(p.x(), p.y()));
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QPoint p = event->position().toPoint();
        window_->lastPointer = p;
        deliver(window_, Message::MouseMove, 0, packPoint(p.x(), p.y()));
    }
    void leaveEvent(QEvent*) override {
        // Leaving the client clears the held buttons, so they read as up while the pointer is
        // outside; the window gets FrameMouseMove.
        held_ = 0;
        noteMouseButtons(0);
        deliver(window_, Message::FrameMouseMove);
    }
    void keyPressEvent(QKeyEvent* event) override { deliverKey(window_, event); }
    void timerEvent(QTimerEvent* event) override {
        // Qt's timer id is matched back to the program's id by a linear search; a timer no longer
        // in the map sends nothing.
        for (const auto& [id, qtId] : window_->timers) {
            if (qtId == event->timerId()) {
                deliver(window_, Message::Timer, static_cast<uintptr_t>(id));
                return;
            }
        }
    }
    void changeEvent(QEvent* event) override {
        // The base class still handles the palette change after the procedure hears of it.
        if (event->type() == QEvent::PaletteChange) deliver(window_, Message::SystemColorChange);
        QWidget::changeEvent(event);
    }
    bool event(QEvent* event) override {
        // postMessage's events are handled here on the window thread, in the order they were
        // posted.
        if (event->type() == kPostedMessage) {
            auto* posted = static_cast<PostedMessage*>(event);
            deliver(window_, posted->message, posted->wParam, posted->lParam);
            return true;
        }
        return QWidget::event(event);
    }

private:
    Window* window_;
    // buttonBit bits for the buttons held down over the client.
    int held_ = 0;
};

namespace {

// Holds the client area and the scroll bar: the client fills what the bar leaves, or, once
// the program has given it a size of its own, sits in the middle of it.
class CentralWidget : public QWidget {
public:
    explicit CentralWidget(Window* window, QWidget* parent) : QWidget(parent), window_(window) {}

    // Runs on every resize and on setClientExtent. E.g. a 600 by 400 central widget with a
    // 16-pixel bar and an extent of 400 by 300 gives an area of 584 by 400 and puts the client at
    // (92, 50).
    void placeChildren() {
        // The bar's room is kept while it is hidden, so that hiding it changes no layout.
        const int barWidth = window_->scrollBar ? window_->scrollBar->sizeHint().width() : 0;
        const QSize area(std::max(0, width() - barWidth), height());
        if (window_->scrollBar) window_->scrollBar->setGeometry(area.width(), 0, barWidth, height());
        // An empty extent makes the client fill the area; an extent larger than the area starts at
        // the top-left corner and is clipped.
        const QSize wanted = window_->clientExtent.isEmpty() ? area : window_->clientExtent;
        const int left = std::max(0, (area.width() - wanted.width()) / 2);
        const int top = std::max(0, (area.height() - wanted.height()) / 2);
        window_->client->setGeometry(left, top, wanted.width(), wanted.height());
        // Size is posted, not sent, and only when the area changed, so the procedure handles it
        // after the layout is done; the size sent is the area's, not the client's.
        if (area != window_->clientArea) {
            window_->clientArea = area;
            if (!window_->destroyed) postMessage(window_, Message::Size, 0, packPoint(area.width(), area.height()));
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeChildren(); }

private:
    Window* window_;
};

class FrameWindow : public QMainWindow {
public:
    explicit FrameWindow(Window* window) : window_(window) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // The frame never closes itself; Close only goes to the procedure, and the window goes
        // only when the program destroys it.
        event->ignore();
        deliver(window_, Message::Close);
    }

private:
    Window* window_;
};

}  // namespace

void initWindowSystem(int& argc, char** argv) {
    // Later calls keep the first application.
    if (application) return;
    // The application keeps a reference to the count for its whole life, past main's end.
    static int count = argc;
    application = new QApplication(count, argv);
}

bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A platform named explicitly, such as offscreen, counts as available without checking the
    // display variables.
    if (platform && *platform) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

Window* createMainWindow(const WindowClass& windowClass) {
    auto* window = new Window;
    window->windowClass = windowClass;
    auto* frame = new FrameWindow(window);
    window->frame = frame;
    frame->setWindowTitle(QString::fromStdString(windowClass.title));
    if (!windowClass.icon.empty()) {
        // Icon names are lower-cased to find the SVG resource.
        frame->setWindowIcon(QIcon(":/icon/" + QString::fromStdString(windowClass.icon).toLower() + ".svg"));
    }
    auto* central = new CentralWidget(window, frame);
    central->setAutoFillBackground(true);
    central->setPalette(QPalette(QColor(192, 192, 192)));
    window->central = central;
    window->client = new ClientWidget(window);
    window->client->setParent(central);
    window->surface.widget = window->client;
    // Needs the client to exist, since the notifier is parented to it.
    listenForUnlockedPosts(window);
    window->surface.background = QColor(192, 192, 192);
    if (windowClass.verticalScrollBar) {
        window->scrollBar = new QScrollBar(Qt::Vertical, central);
        // The bar takes no focus, so keys stay with the client.
        window->scrollBar->setFocusPolicy(Qt::NoFocus);
        QScrollBar* bar = window->scrollBar;
        QObject::connect(bar, &QScrollBar::actionTriggered, bar, [window, bar](int action) {
            ScrollRequest request = ScrollRequest::EndScroll;
            switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: request = ScrollRequest::LineDown; break;
                case QAbstractSlider::SliderSingleStepSub: request = ScrollRequest::LineUp; break;
                case QAbstractSlider::SliderPageStepAdd: request = ScrollRequest::PageDown; break;
                case QAbstractSlider::SliderPageStepSub: request = ScrollRequest::PageUp; break;
                case QAbstractSlider::SliderToMinimum: request = ScrollRequest::Top; break;
                case QAbstractSlider::SliderToMaximum: request = ScrollRequest::Bottom; break;
                case QAbstractSlider::SliderMove: request = ScrollRequest::ThumbTrack; break;
                // Other slider actions send nothing.
                default: return;
            }
            // The position the user dragged or stepped to is read before the bar is put back to
            // its value; the procedure moves it with setScrollPosition.
            int thumb = bar->sliderPosition();
            // The program decides where the bar goes.
            bar->setSliderPosition(bar->value());
            deliver(window, Message::VerticalScroll, static_cast<uintptr_t>(request), thumb);
        });
    }
    frame->setCentralWidget(central);
    if (!windowClass.menu.empty()) buildMenuBar(window);
    // One key filter per window, parented to the frame, so it goes away with the frame.
    QCoreApplication::instance()->installEventFilter(new FrameKeys(window));
    frame->resize(640, 480);
    deliver(window, Message::Create);
    return window;
}

namespace {

// The frame's margins are known only once it is shown; the outer size is what counts.
void applyOuterRect(Window* window) {
    const QRect& outer = window->requestedOuter;
    QRect frame = window->frame->frameGeometry();
    QRect inner = window->frame->geometry();
    // E.g. an outer request of 800 by 600, with a frame 8 wider and 30 taller than the inner
    // window, resizes the inner window to 792 by 570; sizes below 1 are raised to 1.
    int extraWidth = frame.width() - inner.width();
    int extraHeight = frame.height() - inner.height();
    window->frame->move(outer.left(), outer.top());
    window->frame->resize(std::max(1, outer.width() - extraWidth), std::max(1, outer.height() - extraHeight));
}

}  // namespace

void showWindow(Window* window) {
    window->frame->show();
    // An outer rectangle asked for by moveWindow before showing is applied again now that the
    // margins are known.
    if (window->requestedOuter.isValid()) applyOuterRect(window);
    window->client->setFocus();
}

void deliverTerminateSignals(Window* window) {
    // One eventfd serves the whole process; each call adds a notifier for the given window.
    if (terminateFd < 0) terminateFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (terminateFd < 0) return;
    auto* notifier = new QSocketNotifier(terminateFd, QSocketNotifier::Read, window->client);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [window] {
        uint64_t raised = 0;
        // One read takes every signal raised since the last, so several signals in a row give a
        // single Terminate.
        if (read(terminateFd, &raised, sizeof raised) > 0) deliver(window, Message::Terminate);
    });
    window->catchesTerminate = true;
    setTerminateHandler(onTerminateSignal);
}

void destroyWindow(Window* window) {
    // A second call does nothing.
    if (window->destroyed) return;
    // Destroy reaches the procedure while the window still works; from then on deliver drops
    // everything.
    deliver(window, Message::Destroy);
    window->destroyed = true;
    // Signals go back to their default action only if this window installed the handler.
    if (window->catchesTerminate) setTerminateHandler(SIG_DFL);
    for (const auto& [id, qtId] : window->timers) window->client->killTimer(qtId);
    window->timers.clear();
    window->frame->hide();
    // The Window is freed only when Qt deletes the frame; until then, events still reaching its
    // widgets find destroyed set and deliver drops them.
    QObject::connect(window->frame, &QObject::destroyed, [window]() {
        if (window->wakeFd >= 0) close(window->wakeFd);
        delete window;
    });
    window->frame->deleteLater();
}

intptr_t sendMessage(Window* window, Message message, uintptr_t wParam, intptr_t lParam) {
    // Calls the procedure at once, on the caller's thread, and returns its result.
    return deliver(window, message, wParam, lParam);
}

void postMessage(Window* window, Message message, uintptr_t wParam, intptr_t lParam) {
    // Queued on the client; the procedure's result is not returned.
    QCoreApplication::postEvent(window->client, new PostedMessage(message, wParam, lParam));
}

void postMessageUnlocked(Window* window, Message message, uintptr_t wParam, intptr_t lParam) {
    if (window->wakeFd < 0) return;
    // The write index is read relaxed and stored without a compare, so only one thread may post at
    // a time; the indices only grow, and their difference is the number of waiting posts.
    const size_t write = window->unlockedWrite.load(std::memory_order_relaxed);
    // When write minus read reaches kUnlockedPosts the ring is full and the message is dropped;
    // acquire pairs with the reader's release, so a slot is reused only after it has been copied.
    if (write - window->unlockedRead.load(std::memory_order_acquire) >= Window::kUnlockedPosts) return;
    window->unlockedPosts[write % Window::kUnlockedPosts] = {message, wParam, lParam};
    // Release publishes the slot's contents before the new index can be seen.
    window->unlockedWrite.store(write + 1, std::memory_order_release);
    const uint64_t one = 1;
    if (::write(window->wakeFd, &one, sizeof one) < 0) return;  // the counter is full: a wake is pending anyway
}

// Returns the code passed to postQuitMessage.
int runMessageLoop() { return QApplication::exec(); }

void postQuitMessage(int code) {
    // Queued, so the loop exits after the events already posted before it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code]() { QCoreApplication::exit(code); },
        Qt::QueuedConnection);
}

// Handles pending events for at most 5 ms, then returns even if more are waiting.
void processPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

void setWindowTitle(Window* window, const std::string& text) {
    window->frame->setWindowTitle(QString::fromStdString(text));
}

std::string windowTitle(const Window* window) { return window->frame->windowTitle().toStdString(); }

Rect windowRect(const Window* window) {
    QRect r = window->frame->frameGeometry();
    // Right and bottom lie one past the last pixel: left plus width, top plus height.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void moveWindow(Window* window, int left, int top, int width, int height) {
    // Kept so that showWindow can apply it again once the margins are known.
    window->requestedOuter = QRect(left, top, width, height);
    applyOuterRect(window);
}

Size clientSize(const Window* window) {
    return {window->client->width(), window->client->height()};
}

void invalidate(Window* window) {
    // The procedure is asked to paint on the next paintEvent; update merges repeated calls into
    // one paint.
    window->surface.needsPaint = true;
    window->client->update();
}

// The rectangle is ignored: the whole client is repainted.
void invalidateRect(Window* window, const Rect&) { invalidate(window); }

void setFocus(Window* window) { window->client->setFocus(); }

// The pointer as the window last saw it: mouse tracking reports every move over it.
Point cursorPosition(const Window* window) { return {window->lastPointer.x(), window->lastPointer.y()}; }

Point clientToScreen(const Window* window, Point client) {
    QPoint screen = window->client->mapToGlobal(QPoint(client.x, client.y));
    return {screen.x(), screen.y()};
}

bool setTimer(Window* window, int id, int periodMs) {
    // Setting an id again restarts it with the new period.
    killTimer(window, id);
    int qtId = window->client->startTimer(periodMs, Qt::PreciseTimer);
    // Qt returns 0 when it cannot start a timer; the id is then left without one.
    if (qtId == 0) return false;
    window->timers[id] = qtId;
    return true;
}

void killTimer(Window* window, int id) {
    auto found = window->timers.find(id);
    if (found == window->timers.end()) return;
    window->client->killTimer(found->second);
    window->timers.erase(found);
}

void setScrollRange(Window* window, int minimum, int maximum) {
    if (!window->scrollBar) return;
    window->scrollBar->setRange(minimum, maximum);
    // The page step is set to 8 whatever the range.
    window->scrollBar->setPageStep(8);
}

void setScrollPosition(Window* window, int position) {
    if (window->scrollBar) window->scrollBar->setValue(position);
}

int scrollPosition(const Window* window) {
    return window->scrollBar ? window->scrollBar->value() : 0;
}

void setScrollBarVisible(Window* window, bool visible) {
    if (!window->scrollBar) return;
    // Hiding changes no layout, since placeChildren reserves the bar's room either way.
    window->scrollBar->setVisible(visible);
}

// The area beside the scroll bar as last laid out; it differs from clientSize once an extent is
// set.
Size clientArea(const Window* window) { return {window->clientArea.width(), window->clientArea.height()}; }

void setClientExtent(Window* window, Size extent) {
    window->clientExtent = QSize(std::max(0, extent.width), std::max(0, extent.height));
    // Lays out at once rather than waiting for a resize.
    static_cast<CentralWidget*>(window->central)->placeChildren();
}

// isHidden reports only what setScrollBarVisible asked for, so this holds even before the frame is
// shown.
bool scrollBarVisible(const Window* window) { return window->scrollBar && !window->scrollBar->isHidden(); }
