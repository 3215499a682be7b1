#pragma once
#include "dialogs/click_rule.h"
#include "drawing/main_layout.h"
#include "drawing/main_panels.h"
#include "platform/ui/geometry.h"

struct PushButton;

// Button order of HomeView::buttons, as mainButtonPlaces lays them out.
enum ButtonSlot { kUndoSlot, kMixerSlot, kEventSlot, kGridSlot, kCycleSlot, kPunchSlot, kSoloSlot, kTempoSlot, kSignSlot };

// What the panels of the home view share: the field tree and fonts, the mouse buttons held
// over it, the main buttons and the rows shown by both the track list and the arrangement.
struct HomeView {
    MainPanels panels;
    ClickState click{};
    PushButton* buttons[kMainButtonCount] = {};
    int firstVisibleTrack = 0;
    bool soloOn = false;
};

HomeView& homeView();
// Back to the state at program start.
void resetHomeView();

// The number of the home-view field under the point, and a field's rectangle.
int fieldAt(Point point);
Rect fieldRect(int number);
// Waits until the buttons (the left one unless told) are up and forgets the buttons held.
void waitForRelease(int buttons = kLeftButton);
// Waits the milliseconds while the window's messages keep being served (drags, pauses).
void pauseServingMessages(int ms);
