#include "editors/track_list/track_list_hooks.h"

#include "editors/home/home_view.h"
#include "editors/track_list/track_list.h"
#include "editors/track_list/track_list_clicks.h"
#include "platform/ui/keys.h"
#include "program/program_values.h"

namespace {

bool shown() { return programValues().view == View::home; }

bool click(Window* window, Point point, int buttonCode) { return clickTrackList(window, point, buttonCode); }

// Names take a double click even when double clicks are off; typed entries only when on.
bool doubleClick(Window* window, Point point) {
    return shown() && doubleClickTrackList(window, point, programValues().preferences.allowDoubleClicks);
}

// The arrow keys move the current track.
bool key(Window* window, int key, int modifiers) {
    if (!shown() || (modifiers & kModShift)) return false;
    if (key == kKeyDown) nextTrack(window);
    else if (key == kKeyUp) previousTrack(window);
    else return false;
    return true;
}

bool typedEntry(Point point) { return shown() && isTrackListTypedEntry(point); }

void refresh(Canvas* canvas) {
    if (shown()) refreshTrackMeters(canvas, homeView().panels, homeView().firstVisibleTrack);
}

void paint(Canvas* canvas) {
    resetTrackListView();
    if (shown()) drawTrackList(canvas, homeView().panels, homeView().firstVisibleTrack);
}

}  // namespace

const PanelHooks kTrackListHooks{
    .click = click,
    .doubleClick = doubleClick,
    .key = key,
    .typedEntry = typedEntry,
    .refresh = refresh,
    .paint = paint,
    .layout = setTrackListDrawHooks,
};
