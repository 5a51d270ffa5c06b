// Status codes, their texts and the last failure's details.
#include "ui/ui_internal.h"
#include "ui/userint.h"

#include <QApplication>
#include <algorithm>

namespace {
// Written only by Fail() and never cleared on success, so it describes the latest failure, however
// many calls have succeeded since.
std::string gLastErrorDetail;
}

namespace ui_internal {

// The cast yields null both when no application object exists and when it is a plain
// QCoreApplication, which cannot show widgets.
bool HaveApplication() {
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Hands the status back unchanged, so a caller can record the detail and leave in one statement,
// as CopyOut() does.
int Fail(int status, std::string detail) {
    gLastErrorDetail = std::move(detail);
    return status;
}

// Text that does not fit is cut and still returns 0: "ABCDE" with bufferSize 4 gives n = 3 and
// leaves "ABC" plus the terminator.
int CopyOut(const std::string &text, char *buffer, size_t bufferSize) {
    // Zero must be refused before the subtraction below, because bufferSize - 1 would wrap to the
    // largest size_t and lift the limit.
    if (buffer == nullptr || bufferSize == 0)
        return Fail(UIE_BAD_ARGUMENT, "null or empty text buffer");
    size_t n = std::min(text.size(), bufferSize - 1);
    // std::string::copy writes no terminator, so the next line adds it; n is at most bufferSize -
    // 1, which keeps that index inside the buffer.
    text.copy(buffer, n);
    buffer[n] = '\0';
    return 0;
}

QString Q(const char *text) {
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

std::string S(const QString &text) {
    return text.toUtf8().toStdString();
}

} // namespace ui_internal

// The reference is to the shared string itself, so a later Fail() changes what the caller sees;
// copy it to keep it.
const std::string &UILLastErrorDetail() {
    return gLastErrorDetail;
}

// Returns string literals, which stay valid for the whole run and must not be freed. Positive
// results such as handles get the default text.
const char *UILErrorString(int status) {
    switch (status) {
    case UIE_NO_ERROR:
        return "No error.";
    case UIE_NOT_INITIALIZED:
        return "The user interface has not been initialized.";
    case UIE_BAD_PANEL:
        return "The panel handle is invalid.";
    case UIE_BAD_CONTROL:
        return "The control does not exist.";
    case UIE_BAD_ATTRIBUTE:
        return "The attribute is not valid for this object.";
    case UIE_BAD_VALUE_TYPE:
        return "The value has the wrong type.";
    case UIE_BAD_VALUE:
        return "The value is out of range.";
    case UIE_FILE_NOT_FOUND:
        return "The panel resource file cannot be found or read.";
    case UIE_BAD_FILE_FORMAT:
        return "The panel resource file is malformed.";
    case UIE_RESOURCE_NOT_FOUND:
        return "The panel or menu bar is not in the resource file.";
    case UIE_CALLBACK_NOT_FOUND:
        return "A callback named in the resource file is not registered.";
    case UIE_BAD_MENU_BAR:
        return "The menu bar handle is invalid.";
    case UIE_BAD_MENU_ITEM:
        return "The menu or menu item does not exist.";
    case UIE_INDEX_OUT_OF_RANGE:
        return "The list index is out of range.";
    case UIE_NOT_LIST_CONTROL:
        return "The control holds no list.";
    case UIE_NO_EVENT_LOOP:
        return "No user interface event loop is running.";
    case UIE_NOT_POPUP:
        return "No popup panel is installed.";
    case UIE_BAD_ARGUMENT:
        return "An argument is invalid.";
    case UIE_USER_CANCELLED:
        return "The operator cancelled.";
    case UIE_CALLBACK_CONFLICT:
        return "A callback name is registered with two different functions.";
    case UIE_NOT_OPERABLE:
        return "The operator cannot use this control now.";
    case UIE_PRINT_FAILED:
        return "Printing failed.";
    default:
        return "Unknown user interface error.";
    }
}
