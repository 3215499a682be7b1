/*
 * Keeps one shared file-dialog request and fills it from the current file kind. setFileKind must
 * therefore run before chooseOpenFile or chooseSaveFile, because it sets the filters and extension
 * they reuse. The caption, initial folder and proposed name are set on each call. rememberFolder
 * and titleText derive a folder and a window title from full names.
 */
#include "app/file_choice.h"

#include <filesystem>

#include "app/shell_state.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

struct KindDescription {
    const char* description;
    const char* pattern;
    const char* extension;
    const char* openCaption;  // the command's name, so the dialog says what it is for
    const char* saveCaption;
};

// Rows follow FileKind's values 0 to 3, so a kind number indexes its row directly.
constexpr KindDescription kKinds[] = {
    {"Song Files (*.SNG)", "*.sng", "sng", "Load Song", "Save Song"},
    {"MIDI Files (*.MID)", "*.mid", "mid", "Load MIDI File", "Save MIDI File"},
    {"Pattern Files (*.PAT)", "*.pat", "pat", "Load Pattern", "Save Pattern"},
    {"Track Files (*.TRK)", "*.trk", "trk", "Load Track", "Save Track"},
};

// Filters and default extension persist here between dialogs, until the next setFileKind.
FileDialogRequest request;
const KindDescription* currentKind = &kKinds[0];

std::string withoutFolder(const std::string& name) {
    return std::filesystem::path(name).filename().string();
}

bool choose(Window* owner, bool save, const std::string* folder, std::string& fileName, std::string& fileTitle) {
    request.save = save;
    request.caption = save ? currentKind->saveCaption : currentKind->openCaption;
    // The remembered folder is used only when one is passed and the preference is on; otherwise
    // the initial folder is empty.
    request.initialFolder = folder && programValues().preferences.rememberFilePaths ? *folder : std::string();
    // A proposed name is offered only when saving. On cancel, fileName and fileTitle keep their
    // old values.
    request.proposedName = save ? fileName : std::string();
    std::string chosen;
    if (!chooseFile(owner, request, chosen)) return false;
    fileName = chosen;
    fileTitle = withoutFolder(chosen);
    return true;
}

}  // namespace

void setFileKind(int kind) {
    // Any kind outside 0 to 2 selects the track row; for example, -1 or 7 both give Track Files.
    currentKind = &kKinds[kind >= 0 && kind <= 2 ? kind : 3];
    const KindDescription& chosen = *currentKind;
    request.filters = {{chosen.description, chosen.pattern}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = chosen.extension;
}

bool chooseOpenFile(Window* owner, const std::string* folder, std::string& fileName, std::string& fileTitle) {
    return choose(owner, false, folder, fileName, fileTitle);
}

bool chooseSaveFile(Window* owner, const std::string* folder, std::string& fileName, std::string& fileTitle) {
    return choose(owner, true, folder, fileName, fileTitle);
}

void rememberFolder(std::string& folder, const std::string& fullName) {
    folder = std::filesystem::path(fullName).parent_path().string();
    // Cut so that the folder stays below kFolderBytes, keeping kFolderBytes - 1 bytes at most.
    if (folder.size() >= kFolderBytes) folder.resize(kFolderBytes - 1);
}

std::string titleText(const std::string& fileName) {
    return std::string(kProgramTitle) + " - " + withoutFolder(fileName);
}

void setTitle(Window* window, const std::string& fileName) { setWindowTitle(window, titleText(fileName)); }
