#pragma once
// Time, dates, files and folders of the station program.

#include <string>

// ---------------------------------------------------------------------------
// Time. Fixed waits are scaled by the station setting "time.scale" (1.0 in service;
// tests set it small so that waits written as seconds pass quickly).

// Station setting that names the time scale, and its default.
inline constexpr const char *kTimeScaleKey = "time.scale";
inline constexpr double kDefaultTimeScale = 1.0;

// The time scale: the setting "time.scale" when it is a number of 0 or more, else 1.0.
double TimeScale();

// Sleeps for seconds * TimeScale(); processes no events. Negative or NaN waits return at once.
void Delay(double seconds);
// Sleeps for exactly the given seconds, whatever the time scale; processes no events.
void DelayUnscaled(double seconds);

// Seconds since the program started, from a monotonic clock (never scaled).
double Timer();

// Current local date "MM-DD-YYYY" and time "HH:MM:SS".
std::string DateStr();
std::string TimeStr();

// ---------------------------------------------------------------------------
// Files and folders. Functions returning int give 0 or a negative library code of
// the toolbox (GetGeneralErrorString gives its text).

// The folder that holds the running program, without a trailing separator.
std::string GetProjectDir();
// 1: the program always runs as a built executable (no development environment).
int InStandaloneExecutable();

// Splits a path at its last folder separator ('/' or '\'): the folder part keeps
// its trailing separator; the extension includes its point. Any output may be null.
void SplitPath(const std::string &path, std::string *folder, std::string *fileName, std::string *extension);
// folder and fileName joined by one separator: "/" is added only when folder is not empty
// and does not already end in '/' or '\'.
std::string MakePathname(const std::string &folder, const std::string &fileName);
// The file name without folder and extension ("C:\A\Cal.obj" -> "Cal").
std::string BaseFileName(const std::string &path);

// Copies a file (the target is replaced atomically).
int CopyFile(const std::string &source, const std::string &target);
// Removes a file; removing a missing file gives -94.
int DeleteFile(const std::string &path);
// Renames a file, replacing target.
int RenameFile(const std::string &source, const std::string &target);
// Creates a folder and any missing parent; an existing folder is fine.
int MakeDir(const std::string &path);
// 1 when path names an existing folder, else 0.
int DirExists(const std::string &path);
// Size in bytes in *size; 0 or a negative code.
int GetFileSize(const std::string &path, long *size);
