#include "editors/step_input/step_input_hooks.h"

#include "editors/step_input/step_input.h"
#include "platform/ui/system.h"

namespace {

void tick(Window* window) {
    if (!modalOpen()) stepInputTick(window);
}

}  // namespace

const PanelHooks kStepInputHooks{
    .name = "Step input",
    .tick = tick,
};
