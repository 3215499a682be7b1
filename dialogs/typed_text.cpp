/*
 * Checks an edit control's text for characters its records cannot store. typedTextFits asks the
 * platform for the characters above the highest code. If there are any, it shows a message listing
 * them, puts the focus back in the control and selects the first offending run.
 */
#include "dialogs/typed_text.h"

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "song/system_texts.h"

namespace {

std::string unstorableMessage(const std::string& characters, int highestCode) {
    // The wording follows the limit: any highestCode other than the text-event one gets the
    // Latin-1 message.
    if (highestCode == kTextEventHighest)
        return "A text event holds plain ASCII characters only. These characters can't be stored:\n" + characters +
               "\nPlease replace them.";
    return "Song and MIDI files hold one byte per character (Latin-1). These characters can't be stored:\n" +
           characters + "\nPlease replace them.";
}

}  // namespace

bool typedTextFits(Dialog* dialog, int id, int highestCode, Window* owner) {
    const CharactersBeyond beyond = itemCharactersBeyond(dialog, id, highestCode);
    if (beyond.shown.empty()) return true;
    messageBox(owner, unstorableMessage(beyond.shown, highestCode), kProgramTitle, kMbOk | kMbIconExclamation);
    setItemFocus(dialog, id);
    // Selecting the first offending run lets the user type over it at once.
    selectItemText(dialog, id, beyond.first.start, beyond.first.length);
    return false;
}
