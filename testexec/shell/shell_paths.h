// Where the shell finds its panel files and the outside launcher's hand-off file.
#pragma once

#include <string>

namespace shell {

// Station settings and their defaults (empty: the program's folder under the drive rule below).
inline constexpr const char *kShellPanelFolderKey = "shell.panel_folder";
inline constexpr const char *kEnginePanelFolderKey = "shell.engine_panel_folder";
inline constexpr const char *kHandOffFileKey = "shell.handoff_file";
// The hand-off file's default, under the station root.
inline constexpr const char *kHandOffFileDefault = "ATE/Load.seq";

// Panel folder for a program folder: on drive X: (either case) the station's fixed folders,
// otherwise the program folder itself. engine selects the engine's folder (the shell's plus
// "\txengine"); legacy the older build's folders.
std::string PanelFolderFor(const std::string &programDir, bool engine, bool legacy);
// The folders in use: the setting when it is not empty, else PanelFolderFor(program folder).
std::string ShellPanelFolder();
std::string EnginePanelFolder();
// A file of a panel folder: joined with '\' for a folder on a drive letter, else with '/'.
std::string PanelFilePath(const std::string &folder, const std::string &fileName);
// The hand-off file: the setting, else the default under the station root.
std::string HandOffFile();

} // namespace shell
