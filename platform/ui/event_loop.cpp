// Event loops: nested RunUserInterface loops, ProcessSystemEvents, deferred calls,
// the wait cursor, the beep, the pointer, and the test hook that plays the operator.
#include "ui/ui_internal.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Innermost loop last. A loop is only ever ended through QuitUserInterface.
struct RunLoop {
    QEventLoop loop;
    // Lets RunWaitLoop's test timer see that the exit was requested, so it plays no further
    // operator action.
    bool quitting = false;
};
// Points at objects on the stack of RunUserInterface, so entries must leave in reverse order.
std::vector<RunLoop *> gLoops;
ui_testing::WaitHandler gWaitHandler;
bool gWaitCursor = false;
int gBeeps = 0;

// Widgets of discarded panels are deleted once no callback of ours is running.
void DeleteDiscardedWidgets() {
    // A loop that ends inside a callback still has a depth above 0; the widgets then wait for a
    // later call made outside callbacks.
    if (ui_internal::gDispatchDepth == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace ui_testing {

const char *WaitKindName(WaitKind kind) {
    return kind == WaitKind::RunUserInterface ? "RunUserInterface" : "GetUserEvent";
}

// Hands back the old handler so that the caller can reinstate it.
WaitHandler SetWaitHandler(WaitHandler handler) {
    WaitHandler previous = std::move(gWaitHandler);
    gWaitHandler = std::move(handler);
    return previous;
}

int BeepCount() {
    return gBeeps;
}

} // namespace ui_testing

namespace ui_internal {

// Returns the loop's exit code. Without a test handler this is a plain exec; with one, a
// zero-interval timer calls the handler each time the loop gets round to it, until finished()
// holds.
int RunWaitLoop(QEventLoop &loop, ui_testing::WaitKind kind, const std::function<bool()> &finished) {
    if (!gWaitHandler)
        return loop.exec();
    // Whenever the loop has handled what was pending and still waits, the test's
    // operator acts next.
    QTimer idle;
    // Single shot, so that after each action finished() is checked before another is scheduled.
    idle.setSingleShot(true);
    idle.setInterval(0);
    QObject::connect(&idle, &QTimer::timeout, [&] {
        if (finished())
            return;
        // The copy keeps the running function alive if it installs another handler through
        // SetWaitHandler.
        ui_testing::WaitHandler handler = gWaitHandler;
        // A handler that returns false has nothing left to play, and the wait would never end;
        // aborting with a message replaces a hang.
        if (handler && !handler(kind)) {
            std::fprintf(stderr, "The code waits in %s for the operator, and the test has no action left.\n",
                         ui_testing::WaitKindName(kind));
            std::fflush(stderr);
            std::abort();
        }
        if (!finished())
            idle.start();
    });
    idle.start();
    return loop.exec();
}

} // namespace ui_internal

// Blocks until QuitUserInterface and returns its code. Pushing the loop and hiding the waits must
// be undone in reverse, before discarded widgets are deleted.
int RunUserInterface() {
    if (!ui_internal::HaveApplication())
        return UIE_NOT_INITIALIZED;
    RunLoop run;
    gLoops.push_back(&run);
    ui_internal::HideWaitsForNestedLoop(true);
    int code = ui_internal::RunWaitLoop(run.loop, ui_testing::WaitKind::RunUserInterface,
                                        [&run] { return run.quitting; });
    ui_internal::HideWaitsForNestedLoop(false);
    gLoops.pop_back();
    DeleteDiscardedWidgets();
    return code;
}

// Ends the innermost loop only. The loop returns once control is back in it, so the calling
// callback still runs to its end.
int QuitUserInterface(int code) {
    if (gLoops.empty())
        return ui_internal::Fail(UIE_NO_EVENT_LOOP, "QuitUserInterface: no RunUserInterface loop is running");
    gLoops.back()->quitting = true;
    gLoops.back()->loop.exit(code);
    return 0;
}

void ProcessSystemEvents() {
    if (!ui_internal::HaveApplication())
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The calls above can leave DeferredDelete events queued; this asks for them by type.
    DeleteDiscardedWidgets();
}

void ProcessDrawEvents() {
    if (!ui_internal::HaveApplication())
        return;
    // repaint() paints at once, without going through the event loop.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
}

int PostDeferredCall(DeferredCallbackPtr callback, void *callbackData) {
    if (!ui_internal::HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (callback == nullptr)
        return ui_internal::Fail(UIE_BAD_ARGUMENT, "PostDeferredCall: no function");
    // Runs on a later pass of the event loop, so callbackData must stay valid until then. The
    // application as context cancels the call if it is destroyed first, and the raised depth keeps
    // widgets discarded by the callback alive until it returns.
    QTimer::singleShot(0, QCoreApplication::instance(), [callback, callbackData] {
        ++ui_internal::gDispatchDepth;
        callback(callbackData);
        --ui_internal::gDispatchDepth;
    });
    return 0;
}

void Beep() {
    if (!ui_internal::HaveApplication())
        return;
    QApplication::beep();
    ++gBeeps;
}

// Qt stacks override cursors, so one is pushed or popped only when the state changes: on, on, off
// gives one push and one pop. The result is the earlier state.
int SetWaitCursor(int on) {
    int previous = gWaitCursor;
    if (!ui_internal::HaveApplication())
        return previous;
    if (on && !gWaitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!on && gWaitCursor)
        QApplication::restoreOverrideCursor();
    gWaitCursor = on != 0;
    return previous;
}

int GetWaitCursorState() {
    return gWaitCursor;
}

// Positions are relative to the panel's client area and turn negative when the pointer is above or
// left of it. Outputs passed as null are skipped, and the second argument is ignored.
int GetRelativeMouseState(int panel, int, int *x, int *y, int *leftButton, int *rightButton,
                          int *keyModifiers) {
    int status = 0;
    ui_internal::Panel *p = ui_internal::PanelOrFail(panel, &status);
    if (p == nullptr)
        return status;
    QPoint at = p->client->mapFromGlobal(QCursor::pos());
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (x)
        *x = at.x();
    if (y)
        *y = at.y();
    if (leftButton)
        *leftButton = (buttons & Qt::LeftButton) != 0;
    if (rightButton)
        *rightButton = (buttons & Qt::RightButton) != 0;
    if (keyModifiers) {
        Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
        *keyModifiers = ((m & Qt::ShiftModifier) ? VAL_SHIFT_MODIFIER : 0) |
                        ((m & Qt::ControlModifier) ? VAL_MENUKEY_MODIFIER : 0) |
                        ((m & Qt::AltModifier) ? VAL_ALT_MODIFIER : 0);
    }
    return 0;
}
