// Message and confirm popups, and the hook that lets tests answer popups.
#include "ui/ui_internal.h"
#include "ui/userint.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

using ui_testing::PopupAnswer;
using ui_testing::PopupKind;

namespace {
ui_testing::PopupHandler gPopupHandler;
}

namespace ui_testing {

const char *PopupKindName(PopupKind kind) {
    switch (kind) {
    case PopupKind::Message:
        return "message";
    case PopupKind::Confirm:
        return "confirm";
    case PopupKind::Prompt:
        return "prompt";
    case PopupKind::FileSelect:
        return "file selection";
    case PopupKind::Generic:
        return "generic";
    }
    return "unknown";
}

PopupHandler SetPopupHandler(PopupHandler handler) {
    PopupHandler previous = std::move(gPopupHandler);
    gPopupHandler = std::move(handler);
    return previous;
}

} // namespace ui_testing

namespace ui_internal {

PopupAnswer AskOperator(PopupKind kind, const char *title, const char *text,
                        const std::function<PopupAnswer()> &showDialog) {
    ui_testing::PopupRecord record{kind, title ? title : "", text ? text : ""};
    if (gPopupHandler) {
        // A modal popup lets pending events run while the operator reads it.
        ProcessSystemEvents();
        // Copy: the handler may replace itself while it answers.
        ui_testing::PopupHandler handler = gPopupHandler;
        return handler(record);
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "Unanswered %s popup \"%s\": %s\n", ui_testing::PopupKindName(kind),
                     record.title.c_str(), record.text.c_str());
        std::fflush(stderr);
        std::abort();
    }
    return showDialog();
}

} // namespace ui_internal

namespace {

int RunMessageBox(const char *title, const char *message, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton) {
    QMessageBox box(QMessageBox::NoIcon, ui_internal::Q(title), ui_internal::Q(message), buttons);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

int MessagePopup(const char *title, const char *message) {
    if (!ui_internal::HaveApplication())
        return UIE_NOT_INITIALIZED;
    ui_internal::AskOperator(PopupKind::Message, title, message, [&] {
        RunMessageBox(title, message, QMessageBox::Ok, QMessageBox::Ok);
        return PopupAnswer::Ok();
    });
    return 0;
}

int ConfirmPopup(const char *title, const char *message) {
    if (!ui_internal::HaveApplication())
        return UIE_NOT_INITIALIZED;
    PopupAnswer answer = ui_internal::AskOperator(PopupKind::Confirm, title, message, [&] {
        int button = RunMessageBox(title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        return button == QMessageBox::Yes ? PopupAnswer::Yes() : PopupAnswer::No();
    });
    return answer.button == 1 ? 1 : 0;
}
