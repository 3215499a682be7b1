#include "resources/value_dialog_templates.h"

#include <cstring>
#include <iterator>

namespace {

using C = ControlKind;

constexpr DialogControl kDefineMixerControl[] = {
    {-1, C::Static, "Fader Control", 8, 12, 64, 10},
    {kFaderControlField, C::Static, "", 76, 10, 80, 12},
    {1, C::DefaultButton, "&OK", 62, 32, 40, 14},
};

constexpr DialogTemplate kTemplates[] = {
    {"DEFINE_MIXER_CTRL", "Define Mixer Control", 0, 0, 164, 54, true, 10, kDefineMixerControl,
     static_cast<int>(std::size(kDefineMixerControl))},
};

}  // namespace

const DialogTemplate* findValueDialogTemplate(const char* name) {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        if (std::strcmp(dialogTemplate.name, name) == 0) return &dialogTemplate;
    }
    return nullptr;
}
