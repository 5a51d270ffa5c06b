// Key codes of the layer and their Qt counterparts.
#include "ui/ui_internal.h"

#include <QChar>
#include <Qt>

namespace ui_internal {

namespace {

// Translates key presses between Qt's key, modifier and text values and single int codes that pack
// a key or character with modifier bits. One table of special keys serves both directions, F1 to
// F12 are computed, and what remains is handled as a character. KeyCodeFromQt tries them in that
// order and, without Ctrl or Alt, returns 0 when nothing fits. QtKeyFromCode takes a code apart
// again and adds the text that goes with the key.
struct VKey {
    int code;
    Qt::Key key;
};

constexpr VKey kVKeys[] = {
    {VAL_BACKSPACE_VKEY, Qt::Key_Backspace}, {VAL_TAB_VKEY, Qt::Key_Tab},
    {VAL_ENTER_VKEY, Qt::Key_Return},        {VAL_ESC_VKEY, Qt::Key_Escape},
    {VAL_UP_ARROW_VKEY, Qt::Key_Up},         {VAL_DOWN_ARROW_VKEY, Qt::Key_Down},
    {VAL_LEFT_ARROW_VKEY, Qt::Key_Left},     {VAL_RIGHT_ARROW_VKEY, Qt::Key_Right},
    {VAL_PAGE_UP_VKEY, Qt::Key_PageUp},      {VAL_PAGE_DOWN_VKEY, Qt::Key_PageDown},
    {VAL_HOME_VKEY, Qt::Key_Home},           {VAL_END_VKEY, Qt::Key_End},
    {VAL_INSERT_VKEY, Qt::Key_Insert},       {VAL_FWD_DELETE_VKEY, Qt::Key_Delete},
};

} // namespace

int KeyCodeFromQt(int qtKey, int qtModifiers, const QString &text) {
    int modifiers = 0;
    if (qtModifiers & Qt::ControlModifier)
        modifiers |= VAL_MENUKEY_MODIFIER;
    if (qtModifiers & Qt::AltModifier)
        modifiers |= VAL_ALT_MODIFIER;
    bool shift = (qtModifiers & Qt::ShiftModifier) != 0;
    if (qtKey == Qt::Key_Enter)
        qtKey = Qt::Key_Return;
    // Qt reports Shift+Tab as Key_Backtab, so it becomes the Tab code with the shift bit.
    if (qtKey == Qt::Key_Backtab)
        qtKey = Qt::Key_Tab;
    for (const VKey &v : kVKeys)
        if (v.key == qtKey)
            return v.code | modifiers | (shift ? VAL_SHIFT_MODIFIER : 0);
    // Function key codes lie 0x100 apart: F3 gives VAL_F1_VKEY + 0x200.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return (VAL_F1_VKEY + (qtKey - Qt::Key_F1) * 0x100) | modifiers | (shift ? VAL_SHIFT_MODIFIER : 0);
    // The text is not used here, since Ctrl often turns it into a control character.
    if (modifiers & (VAL_MENUKEY_MODIFIER | VAL_ALT_MODIFIER)) {
        // Letters and digits with Ctrl or Alt: the key itself, letters in upper case.
        if (qtKey >= 0x20 && qtKey < 0x7F)
            return (QChar(qtKey).toUpper().unicode() & 0xFF) | modifiers | (shift ? VAL_SHIFT_MODIFIER : 0);
        return modifiers;
    }
    // Shift gets no bit here, as the text already shows it: 'A' rather than 'a'.
    if (!text.isEmpty() && text.at(0).isPrint() && text.at(0).unicode() < 0x100)
        return text.at(0).unicode();
    if (qtKey >= 0x20 && qtKey < 0x7F)
        return qtKey;
    return 0;
}

void QtKeyFromCode(int code, int *qtKey, int *qtModifiers, QString *text) {
    int modifiers = 0;
    if (code & VAL_MENUKEY_MODIFIER)
        modifiers |= Qt::ControlModifier;
    if (code & VAL_ALT_MODIFIER)
        modifiers |= Qt::AltModifier;
    if (code & VAL_SHIFT_MODIFIER)
        modifiers |= Qt::ShiftModifier;
    *qtModifiers = modifiers;
    text->clear();
    int vkey = code & VAL_VKEY_MASK;
    // A virtual key takes precedence over the character bits; an unknown one leaves *qtKey 0 and
    // the text empty.
    if (vkey != 0) {
        *qtKey = 0;
        for (const VKey &v : kVKeys)
            if (v.code == vkey)
                *qtKey = v.key;
        if (vkey >= VAL_F1_VKEY && vkey < VAL_F1_VKEY + 12 * 0x100)
            *qtKey = Qt::Key_F1 + (vkey - VAL_F1_VKEY) / 0x100;
        if (*qtKey == Qt::Key_Tab)
            *text = "\t";
        else if (*qtKey == Qt::Key_Return)
            *text = "\r";
        else if (*qtKey == Qt::Key_Backspace)
            *text = "\b";
        return;
    }
    int ch = code & VAL_ASCII_KEY_MASK;
    QChar c(ch);
    *qtKey = c.isLetter() ? c.toUpper().unicode() : ch;
    // A plain 's' gives key 'S' with text "s"; with Ctrl or Alt the text stays empty.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier)) == 0 && ch != 0)
        *text = QString(c);
}

} // namespace ui_internal
