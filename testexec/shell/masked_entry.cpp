// Masked password entry: the field shows '*' for every typed character, the caret stays at
// the end, and the typed text is kept here.
#include "login.h"
#include "login_internal.h"

#include "ui/userint.h"

#include <algorithm>

namespace login {
namespace {

bool IsKey(int keyCode, int vkey) {
    return (keyCode & VAL_VKEY_MASK) == vkey;
}

} // namespace

void MaskedEntry::Clear() {
    std::fill(typed_.begin(), typed_.end(), '\0');
    typed_.clear();
}

int MaskedEntry::Key(int keyCode, int eventData2) {
    if (IsKey(keyCode, VAL_BACKSPACE_VKEY)) {
        if (typed_.empty()) {
            Beep();
            return 1;
        }
        typed_.back() = '\0';
        typed_.pop_back();
        return 0; // the field removes one '*'
    }
    if (IsKey(keyCode, VAL_LEFT_ARROW_VKEY) || IsKey(keyCode, VAL_RIGHT_ARROW_VKEY) ||
        IsKey(keyCode, VAL_HOME_VKEY) || IsKey(keyCode, VAL_END_VKEY)) {
        Beep();
        return 1;
    }
    const char ch = static_cast<char>(keyCode & VAL_ASCII_KEY_MASK);
    if ((keyCode & VAL_VKEY_MASK) != 0 || ch == '\0')
        return 0; // keys without a character pass through
    // Ctrl and Alt combinations would paste or copy clear text through the masked field.
    if ((keyCode & (VAL_MENUKEY_MODIFIER | VAL_ALT_MODIFIER)) != 0 || typed_.size() >= USER_PASSWORD_MAX) {
        Beep();
        return 1;
    }
    typed_.push_back(ch);
    SetKeyPressEventKey(eventData2, '*');
    return 0;
}

int MaskedEntry::Click(int panel, int control) {
    if (GetActiveCtrl(panel) == control)
        Beep();
    else
        SetActiveCtrl(panel, control);
    return 1;
}

} // namespace login
