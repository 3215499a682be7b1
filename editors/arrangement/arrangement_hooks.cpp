/*
 * Binds the arrangement list into the main window's panel hooks. Clicks and double clicks go
 * straight to the click handlers. The typed-entry check, refresh and paint act only while the home
 * view is shown, and they pass on the home view's panels and first visible track.
 */
#include "editors/arrangement/arrangement_hooks.h"

#include "editors/arrangement/arrangement_clicks.h"
#include "editors/arrangement/arrangement_list.h"
#include "editors/home/home_view.h"
#include "program/program_values.h"

namespace {

bool shown() { return programValues().view == View::home; }

bool typedEntry(Point point) { return shown() && isArrangementTypedEntry(point); }

void refresh(Canvas* canvas) {
    if (shown()) refreshArrangementList(canvas, homeView().panels, homeView().firstVisibleTrack);
}

void paint(Canvas* canvas) {
    if (shown()) drawArrangementList(canvas, homeView().panels, homeView().firstVisibleTrack);
}

}  // namespace

const PanelHooks kArrangementHooks{
    .name = "Arrangement",
    .click = arrangementClick,
    .doubleClick = arrangementDoubleClick,
    .typedEntry = typedEntry,
    .refresh = refresh,
    .paint = paint,
    .layout = setArrangementDrawHooks,
};
