// Event loops: nested RunUserInterface loops, ProcessSystemEvents, Beep.
#include "ui/ui_internal.h"
#include "ui/userint.h"

#include <QApplication>
#include <QEventLoop>
#include <vector>

namespace {
// Innermost loop last. A loop is only ever ended through QuitUserInterface.
std::vector<QEventLoop *> gLoops;
} // namespace

int RunUserInterface() {
    if (!ui_internal::HaveApplication())
        return UIE_NOT_INITIALIZED;
    QEventLoop loop;
    gLoops.push_back(&loop);
    int code = loop.exec();
    gLoops.pop_back();
    return code;
}

int QuitUserInterface(int code) {
    if (gLoops.empty())
        return ui_internal::Fail(UIE_NO_EVENT_LOOP, "QuitUserInterface: no RunUserInterface loop is running");
    gLoops.back()->exit(code);
    return 0;
}

void ProcessSystemEvents() {
    if (!ui_internal::HaveApplication())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Beep() {
    if (ui_internal::HaveApplication())
        QApplication::beep();
}
