// Shared between the login panel, the login state and the user editor.
#pragma once

#include <string>

namespace login {

// A password field that shows one '*' per typed character while the code keeps the typed
// text: keys of the field's EVENT_KEYPRESS go through Key, clicks through Click.
class MaskedEntry {
  public:
    ~MaskedEntry() { Clear(); }
    // Returns 1 to swallow the key.
    int Key(int keyCode, int eventData2);
    // A left click or double click on the field: swallowed; focus or a beep.
    int Click(int panel, int control);
    const std::string &Text() const { return typed_; }
    // Forgets the typed text, overwriting it first.
    void Clear();

  private:
    std::string typed_;
};

// Checks a name and password against the user file, shows "LOGIN FAILED" when they do not
// give a level of 1 to 3, makes the user folder current and logs the attempt. The level, or 0.
int LoginCheck(const std::string &name, const std::string &password);
// Makes the user folder (created when missing) the process's current folder; false on failure.
bool EnterUserFolder();
// Appends "name,MM-DD-YYYY,HH:MM:SS" to the login log; false when it cannot be written.
bool AppendLoginLog(const std::string &name);
// Full names of the shell's panel files.
std::string LoginPanelFile();
std::string MainPanelFile();

} // namespace login
