/*
 * Builds Qt menus from menu resources and maps the program's numeric item ids to their QActions,
 * so the rest of the program can check, grey, rename and extend items by id. buildMenu walks a
 * flat entry list recursively: each Popup opens a sub-menu that its EndPopup closes. buildMenuBar
 * runs it for each top-level Popup of the window's resource and keeps the bar menus in order for
 * the index-based append and count calls. Window menu items send Command messages when triggered,
 * while standalone popup items carry their id as action data, which trackPopupMenu reads after
 * exec. Accelerator keys are matched on key and modifiers and take the same Command path.
 */
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "platform/ui/keys.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/qt/qt_internal.h"

namespace {

// Menu resource text is read as UTF-8.
QString label(const char* text) { return QString::fromUtf8(text); }

// Returns null when no buildMenu or appendMenuItem call registered the id; the check, enable and
// text calls below then do nothing or return their empty value.
QAction* findAction(const Window* window, int id) {
    auto found = window->actions.find(id);
    return found == window->actions.end() ? nullptr : found->second;
}

// A sub-menu whose items are all greyed is greyed itself, and so on up; a bar menu stays.
void greySubMenus(const QAction* action) {
    for (QObject* owner : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(owner);
        if (!menu) continue;
        QAction* title = menu->menuAction();
        const QList<QObject*> holders = title->associatedObjects();
        // A title action held by no QMenu sits on the bar, or nowhere, and is left as it is.
        if (std::none_of(holders.begin(), holders.end(), [](QObject* o) { return qobject_cast<QMenu*>(o); })) continue;
        const QList<QAction*> items = menu->actions();
        // Separators don't count, so a menu left with only separators and greyed items is greyed.
        const bool any = std::any_of(items.begin(), items.end(), [](QAction* a) { return !a->isSeparator() && a->isEnabled(); });
        // Stops the climb once a title already matches its items, which also ends the recursion.
        if (title->isEnabled() == any) continue;
        title->setEnabled(any);
        // The title changed, so the menu holding it is checked in turn: greying the only live item
        // of a third-level menu greys its title in the second-level menu, and that menu's title is
        // then rechecked in the first.
        greySubMenus(title);
    }
}

}  // namespace

// Returns the index just past the EndPopup that closes this menu, or resource.count if the entries
// run out first; the caller resumes from there. E.g. entries [Popup A, Item 1, Popup B, Item 2,
// EndPopup, EndPopup] built from first = 1 recurse at 2, get 5 back after B's EndPopup, then
// return 6.
int buildMenu(QMenu* menu, const MenuResource& resource, int first, Window* window,
              std::map<int, QAction*>& actions) {
    int i = first;
    while (i < resource.count) {
        const MenuEntry& entry = resource.entries[i];
        switch (entry.kind) {
            case MenuEntryKind::EndPopup:
                return i + 1;
            case MenuEntryKind::Separator:
                menu->addSeparator();
                ++i;
                break;
            case MenuEntryKind::Popup: {
                QMenu* sub = menu->addMenu(label(entry.text));
                // The recursion consumes the sub-menu's entries and its EndPopup.
                i = buildMenu(sub, resource, i + 1, window, actions);
                break;
            }
            case MenuEntryKind::Item: {
                QAction* action = menu->addAction(label(entry.text));
                int id = entry.id;
                // A null window means a standalone popup: its items keep the id as data instead,
                // and trackPopupMenu sends the Command for the chosen one.
                if (window) {
                    QObject::connect(action, &QAction::triggered, action,
                                     [window, id]() { sendMessage(window, Message::Command, id); });
                } else {
                    action->setData(id);
                }
                // A repeated id replaces the earlier action in the map; the earlier one stays in
                // the menu but can no longer be reached by id.
                actions[id] = action;
                ++i;
                break;
            }
        }
    }
    return i;
}

void buildMenuBar(Window* window) {
    const MenuResource* resource = findMenuResource(window->windowClass.menu.c_str());
    // A class with no matching resource gets an empty menu bar.
    if (!resource) return;
    QMenuBar* bar = window->frame->menuBar();
    int i = 0;
    while (i < resource->count) {
        const MenuEntry& entry = resource->entries[i];
        // Only Popup entries at the top level become bar menus; other kinds there are skipped.
        if (entry.kind == MenuEntryKind::Popup) {
            QMenu* menu = bar->addMenu(label(entry.text));
            // Each time a bar menu closes, the window gets MenuSelect with 0xFFFF. The focus then
            // goes back to the client on the next event-loop turn, unless the window is destroyed
            // or another popup is open by then.
            QObject::connect(menu, &QMenu::aboutToHide, menu, [window]() {
                sendMessage(window, Message::MenuSelect, 0xFFFF);
                // Escape leaves the menu bar holding the focus after the menu has gone.
                QTimer::singleShot(0, window->client, [window]() {
                    if (!window->destroyed && !QApplication::activePopupWidget()) window->client->setFocus();
                });
            });
            // The position in barMenus is the menuIndex that appendMenuItem, appendMenuSeparator
            // and menuItemCount take.
            window->barMenus.push_back(menu);
            i = buildMenu(menu, *resource, i + 1, window, window->actions);
        } else {
            ++i;
        }
    }
}

// Only tells whether an entry matches and sends nothing. Modifiers must match exactly, so
// Ctrl+Shift+S does not match a Ctrl+S entry.
bool isAccelerator(const Window* window, int key, int modifiers) {
    const AcceleratorTable* table = window->accelerators;
    if (!table) return false;
    for (int i = 0; i < table->count; ++i) {
        if (table->entries[i].key == key && table->entries[i].modifiers == modifiers) return true;
    }
    return false;
}

// The first matching entry in table order wins. Any match returns true, so the caller drops the
// key even when nothing is sent.
bool translateAccelerator(Window* window, int key, int modifiers) {
    const AcceleratorTable* table = window->accelerators;
    if (!table) return false;
    for (int i = 0; i < table->count; ++i) {
        const Accelerator& accelerator = table->entries[i];
        if (accelerator.key != key || accelerator.modifiers != modifiers) continue;
        // A key whose menu item is greyed does nothing, as the menu item itself.
        QAction* action = findAction(window, accelerator.id);
        // An id with no menu item is still sent.
        if (action && !action->isEnabled()) return true;
        sendMessage(window, Message::Command, static_cast<uintptr_t>(accelerator.id));
        return true;
    }
    return false;
}

void checkMenuItem(Window* window, int id, bool checked) {
    if (QAction* action = findAction(window, id)) {
        // The first check makes an item checkable, so any item can take a check mark.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

bool menuItemChecked(const Window* window, int id) {
    QAction* action = findAction(window, id);
    return action && action->isChecked();
}

void enableMenuItem(Window* window, int id, bool enabled) {
    if (QAction* action = findAction(window, id)) {
        action->setEnabled(enabled);
        // Keeps the enclosing sub-menu titles in step with their items.
        greySubMenus(action);
    }
}

bool menuItemEnabled(const Window* window, int id) {
    QAction* action = findAction(window, id);
    return action && action->isEnabled();
}

bool menuItemExists(const Window* window, int id) { return findAction(window, id) != nullptr; }

std::string menuItemText(const Window* window, int id) {
    QAction* action = findAction(window, id);
    return action ? action->text().toStdString() : std::string();
}

void setMenuItemText(Window* window, int id, const std::string& text) {
    if (QAction* action = findAction(window, id)) action->setText(QString::fromStdString(text));
}

void appendMenuItem(Window* window, int menuIndex, int id, const std::string& text) {
    // An index outside barMenus is ignored.
    if (menuIndex < 0 || menuIndex >= static_cast<int>(window->barMenus.size())) return;
    QAction* action = window->barMenus[menuIndex]->addAction(QString::fromStdString(text));
    QObject::connect(action, &QAction::triggered, action,
                     [window, id]() { sendMessage(window, Message::Command, id); });
    // Wired like an item from buildMenuBar; it replaces any earlier item with the same id in the
    // map.
    window->actions[id] = action;
}

void appendMenuSeparator(Window* window, int menuIndex) {
    if (menuIndex < 0 || menuIndex >= static_cast<int>(window->barMenus.size())) return;
    window->barMenus[menuIndex]->addSeparator();
}

int menuItemCount(const Window* window, int menuIndex) {
    if (menuIndex < 0 || menuIndex >= static_cast<int>(window->barMenus.size())) return 0;
    // Separators and sub-menu titles count as items here.
    return static_cast<int>(window->barMenus[menuIndex]->actions().size());
}

PopupMenu* loadPopupMenu(const char* name) {
    const MenuResource* resource = findMenuResource(name);
    // A popup resource must start with a Popup entry, whose title is not shown; building starts
    // with the entry after it.
    if (!resource || resource->count == 0 || resource->entries[0].kind != MenuEntryKind::Popup) {
        return nullptr;
    }
    // The caller owns the result and frees it with destroyPopupMenu; the QMenu has no parent, so
    // nothing else deletes it.
    auto* popup = new PopupMenu;
    popup->menu = new QMenu;
    // Built without a window, so items hold their ids as data rather than sending Commands.
    buildMenu(popup->menu, *resource, 1, nullptr, popup->actions);
    return popup;
}

void destroyPopupMenu(PopupMenu* popup) {
    if (!popup) return;
    delete popup->menu;
    delete popup;
}

void setPopupItemText(PopupMenu* popup, int id, const std::string& text) {
    auto found = popup->actions.find(id);
    if (found != popup->actions.end()) found->second->setText(QString::fromStdString(text));
}

std::string popupItemText(const PopupMenu* popup, int id) {
    auto found = popup->actions.find(id);
    return found == popup->actions.end() ? std::string() : found->second->text().toStdString();
}

void setAccelerators(Window* window, const char* name) {
    // Only the pointer is kept, so the table must stay valid for as long as the window uses it.
    window->accelerators = findAcceleratorTable(name);
}

void trackPopupMenu(PopupMenu* popup, Window* window, int x, int y) {
    // Under a modal script the menu is not shown: the script's result is taken as the chosen id,
    // and zero or less means nothing was chosen.
    if (modalScriptActive()) {
        ModalRequest request{ModalKind::PopupMenu, "", "", 0, false, "", nullptr};
        int id = askModalScript(request).result;
        if (id > 0) sendMessage(window, Message::Command, static_cast<uintptr_t>(id));
        return;
    }
    // exec blocks until the menu closes and returns null when it is dismissed; x and y are client
    // coordinates.
    QAction* chosen = popup->menu->exec(window->client->mapToGlobal(QPoint(x, y)));
    // Actions without data send nothing.
    if (chosen && chosen->data().isValid()) {
        sendMessage(window, Message::Command, static_cast<uintptr_t>(chosen->data().toInt()));
    }
}
