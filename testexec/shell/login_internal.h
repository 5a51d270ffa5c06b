// Shared between the login panel, the login state and the user editor.
#pragma once

#include <string>

namespace login {

// The password typed into a password field (the toolkit's password entry); the caller
// overwrites it when done.
std::string PasswordOf(int panel, int control);
// Overwrites a password held in memory, then empties it.
void Forget(std::string &password);

// Checks a name and password against the user file, shows "LOGIN FAILED" when they do not
// give a level of 1 to 3, makes the user folder current and logs the attempt. The level, or 0.
int LoginCheck(const std::string &name, const std::string &password);
// Creates the user folder when missing and makes the program's folder the process's current
// folder, where files named without a folder are found; false on failure.
bool EnterProgramFolder();
// Appends "name,MM-DD-YYYY,HH:MM:SS" to the login log; false when it cannot be written.
bool AppendLoginLog(const std::string &name);
// Full names of the shell's panel files.
std::string LoginPanelFile();
std::string MainPanelFile();

} // namespace login
