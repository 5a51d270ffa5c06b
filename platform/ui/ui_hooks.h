// Hooks of the user-interface layer that tests drive (no test framework needed here):
// the popup handler, the operator-action injector and readers of control state.
// Tests include ui/ui_testing.h, which adds the scripted PopupResponder.
#pragma once

#include "ui/userint.h"

#include <functional>
#include <string>
#include <utility>

namespace ui_testing {

enum class PopupKind { Message, Confirm, Prompt, FileSelect, Generic };
const char *PopupKindName(PopupKind kind);

struct PopupRecord {
    PopupKind kind;
    std::string title;
    std::string text;
};

// The operator's answer to one popup.
//   button: Message/Confirm/Prompt/FileSelect 1 = OK or Yes, 0 = No or Cancel;
//           Generic: the button number 1 to 3, 0 = closed without a button.
//   text:   Prompt: the typed answer; FileSelect: the chosen path; Generic: the response.
struct PopupAnswer {
    int button = 1;
    std::string text;

    static PopupAnswer Ok() { return {1, {}}; }
    static PopupAnswer Yes() { return {1, {}}; }
    static PopupAnswer No() { return {0, {}}; }
    static PopupAnswer Cancel() { return {0, {}}; }
    static PopupAnswer Text(std::string text) { return {1, std::move(text)}; }
    static PopupAnswer File(std::string path) { return {1, std::move(path)}; }
    static PopupAnswer Button(int number, std::string text = {}) { return {number, std::move(text)}; }
};

// Decides the answer to a popup instead of showing it. An empty handler restores the
// real dialogs. Returns the handler that was installed before.
using PopupHandler = std::function<PopupAnswer(const PopupRecord &)>;
PopupHandler SetPopupHandler(PopupHandler handler);

} // namespace ui_testing
