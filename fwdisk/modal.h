#pragma once
// Message boxes and modal dialogs of the floppy builder, with a hook through which a test
// answers them instead of an operator (see scripted_responder.h).

#include <functional>
#include <string>

class QWidget;

namespace fwdisk {

// Box types and answers, as the dialog code names them.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// One modal request: a message box, or a dialog run with DoModal.
struct ModalCall {
    enum class Kind { Message, Dialog };
    Kind kind = Kind::Message;
    std::string title;
    std::string text;
    unsigned type = MB_OK;
};

// While a responder is installed every message box and modal dialog is passed to it and
// its return value is the answer; nothing is shown. Returns the previous responder.
using ModalResponder = std::function<int(const ModalCall &)>;
ModalResponder SetModalResponder(ModalResponder responder);
bool HasModalResponder();
// Passes the call to the installed responder (there must be one).
int AnswerModal(const ModalCall &call);

// A modal message box with OK (MB_OK) or OK and Cancel (MB_OKCANCEL); owner may be null.
// Returns IDOK or IDCANCEL (closing the box is Cancel, or OK when it has only OK).
int MessageBox(QWidget *owner, const std::string &text, const std::string &caption, unsigned type);

// Ten rounds of handling the events already waiting, without waiting for more: lets the
// status line repaint and Close be pressed while a run goes on.
void PumpMessages();

} // namespace fwdisk
