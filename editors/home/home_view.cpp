/*
 * Owns the single home view on the heap, finds home-view fields in its panel tree, and runs waits
 * that keep serving window messages.
 */
#include "editors/home/home_view.h"

#include <chrono>
#include <thread>

#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace {
HomeView* view = new HomeView;
}

HomeView& homeView() { return *view; }

void resetHomeView() {
    delete view;
    // References obtained earlier from homeView() no longer point at a live view after this.
    view = new HomeView;
}

int fieldAt(Point point) { return fieldNumber(hitTest(view->panels.tree.root(), point.x, point.y)); }

Rect fieldRect(int number) {
    Rect rect{};
    findFieldRect(view->panels.tree.root(), number, rect);
    return rect;
}

void waitForRelease(int buttons) {
    while (mouseButtonsDown() & buttons) {
        // Messages are served between polls, so the window keeps responding while the loop checks
        // the buttons every 2 ms.
        processPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    view->click = ClickState{};
}

void pauseServingMessages(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        processPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
