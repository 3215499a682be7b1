#include "editors/step_input/step_input_hooks.h"

#include "editors/event_list/event_list_window.h"
#include "editors/step_input/step_input.h"
#include "platform/ui/system.h"

namespace {

// A chord waits for an editor with a chain to write into; one whose track is gone closes.
void tick(Window* window) {
    if (!modalOpen() && !closeEditorWithoutChain(window)) stepInputTick(window);
}

}  // namespace

const PanelHooks kStepInputHooks{
    .name = "Step input",
    .tick = tick,
};
