/*
 * Fills the mixer's PanelHooks, adapting three handlers: double clicks take the allowDoubleClicks
 * preference, keys pass only with no modifier held, and typed entry counts only while the mixer
 * view is shown.
 */
#include "mixer/mixer_hooks.h"

#include "mixer/mixer_view.h"
#include "program/program_values.h"

namespace {

bool doubleClick(Window* window, Point point) {
    return mixerDoubleClick(window, point, programValues().preferences.allowDoubleClicks);
}

bool key(Window* window, int key, int modifiers) { return modifiers == 0 && mixerKey(window, key); }

bool typedEntry(Point point) { return programValues().view == View::mixer && isMixerTypedEntry(point); }

}  // namespace

const PanelHooks kMixerHooks{
    .name = "Mixer",
    .click = mixerClick,
    .doubleClick = doubleClick,
    .key = key,
    .command = mixerCommand,
    .typedEntry = typedEntry,
    .tick = mixerTick,
};
