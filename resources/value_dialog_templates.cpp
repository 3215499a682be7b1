/*
 * Holds the templates of the Define Mixer Control and SysEditBox dialogs and looks them up by
 * exact name through findTemplateIn.
 */
#include "resources/value_dialog_templates.h"

#include "resources/template_search.h"

#include <iterator>

namespace {

using C = ControlKind;

// The only button is OK, with id 1; no control here has id 2.
constexpr DialogControl kDefineMixerControl[] = {
    {-1, C::Static, "Fader Control", 8, 12, 64, 10},
    {kFaderControlField, C::Static, "", 76, 10, 80, 12},
    {1, C::DefaultButton, "&OK", 62, 32, 40, 14},
};

// The text of a text event or the bytes of a system-exclusive message, on one line that
// scrolls sideways.
constexpr DialogControl kSysEditBox[] = {
    {kSysEditHeading, C::StaticCentered, "", 8, 6, 224, 10},
    {kSysEditField, C::Edit, "", 8, 20, 224, 12},
    {1, C::DefaultButton, "OK", 66, 40, 44, 14},
    {2, C::PushButton, "Cancel", 130, 40, 44, 14},
};

// SysEditBox does not follow the DIALOG_ naming of the other entries, so callers must ask for it
// under exactly that name.
constexpr DialogTemplate kTemplates[] = {
    {"SysEditBox", "Tavelo", 0, 0, 240, 62, true, 10, kSysEditBox, static_cast<int>(std::size(kSysEditBox))},
    {"DEFINE_MIXER_CTRL", "Define Mixer Control", 0, 0, 164, 54, true, 10, kDefineMixerControl,
     static_cast<int>(std::size(kDefineMixerControl))},
};

}  // namespace

const DialogTemplate* findValueDialogTemplate(const char* name) {
    return findTemplateIn(kTemplates, name);
}
