// Folders of the shell's and the engine's panel files, and the hand-off file.
#include "shell_paths.h"

#include "settings/settings.h"

#include "util/build_profile.h"
#include "util/utility.h"
#include <cctype>

namespace shell {

namespace {

// Works out where the panel files and the hand-off file lie. A non-empty folder setting wins;
// otherwise the folder follows from the program's directory and the build.
constexpr const char *kShellFolderOnX = "X:\\ATE\\Common Files\\UIR\\TestExec";
constexpr const char *kLegacyShellFolderOnX = "X:\\eng\\projects\\ate_test\\test stations\\Test Executive";
constexpr const char *kEngineSubfolder = "\\txengine";

bool OnDriveX(const std::string &path) {
    return path.size() >= 2 && (path[0] == 'X' || path[0] == 'x') && path[1] == ':';
}

bool OnDriveLetter(const std::string &path) {
    // The cast matters because isalpha is undefined for a negative char, which a non-ASCII path
    // can contain.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

} // namespace

std::string PanelFolderFor(const std::string &programDir, bool engine, bool legacy) {
    // "D:\bin" comes back unchanged whatever engine and legacy say, while "x:\bin" with engine set
    // and legacy clear gives "X:\ATE\Common Files\UIR\TestExec\txengine".
    if (!OnDriveX(programDir))
        return programDir;
    std::string folder = legacy ? kLegacyShellFolderOnX : kShellFolderOnX;
    if (engine)
        folder += kEngineSubfolder;
    return folder;
}

std::string ShellPanelFolder() {
    std::string folder = settings::GetString(kShellPanelFolderKey, "");
    return folder.empty() ? PanelFolderFor(GetProjectDir(), false, IsLegacyBuild() != 0) : folder;
}

std::string EnginePanelFolder() {
    std::string folder = settings::GetString(kEnginePanelFolderKey, "");
    return folder.empty() ? PanelFolderFor(GetProjectDir(), true, IsLegacyBuild() != 0) : folder;
}

std::string PanelFilePath(const std::string &folder, const std::string &fileName) {
    return folder + (OnDriveLetter(folder) ? "\\" : "/") + fileName;
}

std::string HandOffFile() {
    const std::string fallback = (settings::StationRoot() / kHandOffFileDefault).string();
    return settings::GetString(kHandOffFileKey, fallback);
}

} // namespace shell
