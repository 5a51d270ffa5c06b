// Starting and ending the user interface of a program.
#include "ui/ui_internal.h"

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QApplication> gApplication; // only when this library made it
}

int InitUserInterface(int &argc, char **argv) {
    if (ui_internal::HaveApplication())
        return 0;
    auto set = [](const char *name) {
        const char *v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "No display to show the station's windows on (DISPLAY is not set).\n");
        return UIE_NOT_INITIALIZED;
    }
    gApplication = std::make_unique<QApplication>(argc, argv);
    // Qt adopts the user's locale; the station reads and prints numbers in C.
    std::setlocale(LC_NUMERIC, "C");
    return 0;
}

void CloseUserInterface() {
    if (!ui_internal::HaveApplication())
        return;
    for (int handle : ui_internal::PanelHandles())
        if (ui_internal::Panel *p = ui_internal::FindPanel(handle); p != nullptr && p->parent == 0)
            DiscardPanel(handle);
    ui_internal::DiscardAllMenuBars();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gApplication.reset();
}
