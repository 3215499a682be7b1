/*
 * Wraps a Qt push button in a handle the program holds, with a highlight flag that only the
 * program sets and that the button's checked look follows. createPushButton places the button on
 * the window's client area and turns each click into Message::Command, carrying the button's id,
 * to the parent window.
 */
#include <QPushButton>

#include "platform/ui/controls.h"
#include "platform/ui/qt/qt_internal.h"

struct PushButton {
    QPushButton* button = nullptr;
    // A click is undone back to this value, so only setButtonHighlight changes the pressed look.
    bool highlighted = false;
};

PushButton* createPushButton(Window* parent, int id, const std::string& text, int x, int y,
                             int width, int height) {
    auto* pushButton = new PushButton;
    auto* button = new QPushButton(QString::fromStdString(text), parent->client);
    button->setFocusPolicy(Qt::NoFocus);
    // Not the cursor the client area shows over the grid.
    button->setCursor(Qt::ArrowCursor);
    button->setCheckable(true);
    button->setGeometry(x, y, width, height);
    // The handle's button field is filled in below, before any click can reach this handler.
    QObject::connect(button, &QPushButton::clicked, button, [parent, pushButton, id]() {
        // The program owns the pressed look; a click only sends the command.
        pushButton->button->setChecked(pushButton->highlighted);
        sendMessage(parent, Message::Command, static_cast<uintptr_t>(id));
    });
    button->show();
    pushButton->button = button;
    return pushButton;
}

bool destroyPushButton(PushButton* button) {
    if (!button || !button->button) return false;
    // Deleting the widget also drops its click connection, so the freed handle is not reached
    // afterwards.
    delete button->button;
    delete button;
    return true;
}

void setButtonHighlight(PushButton* button, bool highlighted) {
    button->highlighted = highlighted;
    button->button->setChecked(highlighted);
}

bool buttonHighlighted(const PushButton* button) { return button->highlighted; }

void moveButton(PushButton* button, int x, int y, int width, int height) {
    button->button->setGeometry(x, y, width, height);
}

Rect buttonRect(const PushButton* button) {
    QRect r = button->button->geometry();
    // Rect takes right and bottom edges: a button at 10,20 sized 80 by 24 gives {10, 20, 90, 44}.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void enableButton(PushButton* button, bool enabled) { button->button->setEnabled(enabled); }
bool buttonEnabled(const PushButton* button) { return button->button->isEnabled(); }
std::string buttonText(const PushButton* button) { return button->button->text().toStdString(); }
// click() runs the same handler as a real click: it sends the command and keeps the highlight.
void clickButton(PushButton* button) { button->button->click(); }

void setButtonFont(PushButton* button, const Font* font) { button->button->setFont(font->font); }
