/*
 * Connects the track list to the main window's panel hooks, forwarding clicks, double clicks,
 * arrow keys, typed-entry checks, scroll bar requests, meter refreshes and painting to the track
 * list functions. Each handler except click acts only while the home view is shown. The scroll
 * handler turns each request into a new first visible track, clamps it and scrolls only when it
 * differs from the scroll bar's position. Painting always resets the track list view first and
 * draws only in the home view.
 */
#include "editors/track_list/track_list_hooks.h"

#include <algorithm>

#include "editors/home/home_view.h"
#include "editors/track_list/track_list.h"
#include "editors/track_list/track_list_clicks.h"
#include "editors/track_list/track_list_columns.h"
#include "platform/ui/keys.h"
#include "program/program_values.h"

namespace {

bool shown() { return programValues().view == View::home; }

// This handler does not check the view; its result tells whether the click was taken.
bool click(Window* window, Point point, int buttonCode) { return clickTrackList(window, point, buttonCode); }

// Names take a double click even when double clicks are off; typed entries only when on.
bool doubleClick(Window* window, Point point) {
    return shown() && doubleClickTrackList(window, point, programValues().preferences.allowDoubleClicks);
}

// The arrow keys move the current track.
bool key(Window* window, int key, int modifiers) {
    // Shift with an arrow key, like any other key, returns false so the key is not taken here.
    if (!shown() || (modifiers & kModShift)) return false;
    if (key == kKeyDown) nextTrack(window);
    else if (key == kKeyUp) previousTrack(window);
    else return false;
    return true;
}

bool typedEntry(Point point) { return shown() && isTrackListTypedEntry(point); }

// The scroll bar moves the visible rows.
void verticalScroll(Window* window, ScrollRequest request, int thumb) {
    if (!shown()) return;
    int target = homeView().firstVisibleTrack;
    switch (request) {
        case ScrollRequest::LineUp: target -= 1; break;
        case ScrollRequest::LineDown: target += 1; break;
        // A page moves eight rows, half of the sixteen visible rows.
        case ScrollRequest::PageUp: target -= 8; break;
        case ScrollRequest::PageDown: target += 8; break;
        case ScrollRequest::Top: target = 0; break;
        case ScrollRequest::Bottom: target = kLastFirstVisibleTrack; break;
        case ScrollRequest::ThumbPosition:
        case ScrollRequest::ThumbTrack: target = thumb; break;
        case ScrollRequest::EndScroll: return;
    }
    // With the 0..8 range of the first visible track, 5 + 8 = 13 is clamped to 8.
    target = std::clamp(target, 0, kLastFirstVisibleTrack);
    // The target is compared with the scroll bar's position, so no scroll is made when nothing
    // would move.
    if (target == scrollPosition(window)) return;
    scrollTrackList(window, target);
}

void refresh(Canvas* canvas) {
    if (shown()) refreshTrackMeters(canvas, homeView().panels, homeView().firstVisibleTrack);
}

void paint(Canvas* canvas) {
    // The reset runs in every view, before the home view check.
    resetTrackListView();
    if (shown()) drawTrackList(canvas, homeView().panels, homeView().firstVisibleTrack);
}

}  // namespace

const PanelHooks kTrackListHooks{
    .name = "Track list",
    .click = click,
    .doubleClick = doubleClick,
    .key = key,
    .typedEntry = typedEntry,
    .verticalScroll = verticalScroll,
    .refresh = refresh,
    .paint = paint,
    .layout = setTrackListDrawHooks,
};
