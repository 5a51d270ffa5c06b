#pragma once
// Settings of the firmware floppy builder: its own file "firmwaredisk.ini" in the
// config folder (CALSTATION_HOME when set and not empty, else ~/.config/calstation).
//
//   ; comment (also #)
//   [floppy]
//   drive = /dev/fd0
//   [viewer]
//   program = mousepad
//
// A key "group.name" is item "name" of section "[group]"; names ignore letter case; a
// value may be written in double quotes to keep blanks at its ends. A missing file or
// key gives the caller's default; lines of any other form are ignored.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace fwdisk {

// The floppy drive "A:": a device or a 1.44 MB image file, formatted and filled with mtools.
inline constexpr const char *kFloppyDriveKey = "floppy.drive";
// The program that shows "Readme.txt" (started with the file name as its one argument).
inline constexpr const char *kTextViewerKey = "viewer.program";
inline constexpr const char *kDefaultTextViewer = "xdg-open";
// File name of the default drive: an image file in the config folder.
inline constexpr const char *kDefaultFloppyImage = "floppy-a.img";

std::filesystem::path ConfigFolder();
std::filesystem::path SettingsFile();

// "group.name" (lower case) -> value, from the text of a settings file.
std::map<std::string, std::string> ParseSettings(std::string_view text);

std::string GetSetting(std::string_view key, std::string_view fallback);

// The configured drive, or the default image file in the config folder.
std::string FloppyDrive();
std::string TextViewer();

} // namespace fwdisk
