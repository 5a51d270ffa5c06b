// Helpers shared by the shell's own files (not part of the shell's interface).
#pragma once

#include <string>

namespace shell {

// A text attribute of a sequence (step -1) or step as a std::string; "" when it cannot be read.
std::string SeqText(int seqId, int step, int attr);
// An int or short attribute; fallback when it cannot be read.
int SeqInt(int seqId, int step, int attr, int fallback);
short SeqShort(int seqId, int step, int attr, short fallback);
// The part of a path after its last '\', '/' or ':'.
std::string FileNamePart(const std::string &path);
// Copies text into a fixed buffer of size bytes, cut to fit and always terminated.
void CopyText(char *buffer, size_t size, const std::string &text);
// The main window's handle (gPanelHandle[TXGUI_MAIN]).
int MainPanel();

// The File menu's recent-file list: whether it exists, and deleting it (its items' paths freed).
bool FileMenuListExists();
void DeleteFileMenuList();
// The station's registry key of the shell's settings.
inline constexpr const char *kTXSettingsKey = "Software\\Ziridozu Zididizovoz\\RUZIzirazor";

// Start-up's hand-off file step: opens the sequence an outside launcher named, then deletes the file.
void OpenHandOffFile();

// Forgets every sequence-menu entry (their panel is being discarded).
void ForgetSeqMenu();

// Source of the keyboard's modifier bits (VAL_SHIFT_MODIFIER, VAL_MENUKEY_MODIFIER) that the
// display lists read after a mouse click; tests replace it (null restores the real one).
using ModifierSource = int (*)();
void SetModifierSourceForTesting(ModifierSource source);

} // namespace shell
