// Delivering operator input and timer ticks to the callbacks, and GetUserEvent waits.
#include "ui/ui_internal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace ui_internal {

// While this is set, focus events on controls and window-system resizes run no callback.
// FocusControl sets it around its own setFocus call and then puts the earlier value back, so that
// nested use stays correct.
bool gQuietChanges = false;
// Callbacks now on the stack: one callback that runs a loop in which another is called makes 2.
// DeleteDiscardedWidgets deletes only at 0, so a callback that discards its own panel does not
// lose the widget it was called from.
int gDispatchDepth = 0;

namespace {

// The key event being delivered, so that a callback can change its key.
struct KeyInFlight {
    // 0 means that no key is being delivered; real serials start at 1 because gKeySerial is
    // incremented before use.
    int serial = 0;
    // -1 means that no callback has changed the key; DeliverKey acts on values from 0 up.
    int replacement = -1;
};
KeyInFlight gKey;
int gKeySerial = 0;
const QEvent *gLastKeyEvent = nullptr; // delivered to a control: not again to its panel when it propagates
const QEvent *gReplayedKey = nullptr;
const QObject *gSwallowedPress = nullptr; // the widget whose last mouse press a callback swallowed  // the
                                          // replacement key sent to the control by the layer itself

CtrlCallbackPtr gMainCallback = nullptr;
void *gMainCallbackData = nullptr;

// Tying the count to a scope brings it down again on every way out of the caller, early returns
// included.
struct DepthGuard {
    DepthGuard() { ++gDispatchDepth; }
    ~DepthGuard() { --gDispatchDepth; }
};

// Finds the control through the panel handle and control id stored on the widget, not through a
// stored pointer. An event for a widget whose panel or control is no longer registered therefore
// gives null.
Control *ControlOf(QObject *watched) {
    QVariant panel = watched->property("uiPanel");
    QVariant control = watched->property("uiControl");
    if (!panel.isValid() || !control.isValid())
        return nullptr;
    Panel *p = FindPanel(panel.toInt());
    if (p == nullptr)
        return nullptr;
    auto it = p->controls.find(control.toInt());
    return it == p->controls.end() ? nullptr : it->second.get();
}

// Windows carry a property name of their own, so eventFilter can ask for a control first and a
// panel second without confusing the two.
Panel *PanelOf(QObject *watched) {
    QVariant panel = watched->property("uiPanelWindow");
    return panel.isValid() ? FindPanel(panel.toInt()) : nullptr;
}

// Offers the key to the control's callback and, if that returns 0, to the panel's. The result is 1
// when the original event must go no further, because it was swallowed or replaced, and 0 when Qt
// should handle it as usual.
int DeliverKey(Control *control, Panel &panel, QKeyEvent *event, QObject *target) {
    int code = KeyCodeFromQt(event->key(), event->modifiers().toInt(), event->text());
    if (code == 0)
        return 0; // a key without a character or a known meaning (Shift alone ...)
    // A callback may run a loop in which another key arrives. If the outer key has serial 5 and
    // the nested one 6, restoring the saved value makes 5 valid again for the rest of the outer
    // callback.
    KeyInFlight saved = gKey;
    gKey = {++gKeySerial, -1};
    int handle = panel.handle;
    int swallowed = 0;
    if (control != nullptr)
        swallowed = CallCtrl(*control, EVENT_KEYPRESS, code, gKey.serial);
    // The control's callback may have discarded the panel, so the reference passed in is not used
    // again; the handle copied earlier is looked up instead.
    Panel *p = FindPanel(handle);
    if (!swallowed && p != nullptr)
        swallowed = CallPanel(*p, EVENT_KEYPRESS, code, gKey.serial);
    // Must be read before gKey is restored, or the outer key's replacement would be taken.
    int replacement = gKey.replacement;
    gKey = saved;
    if (swallowed)
        return 1;
    if (replacement >= 0 && target != nullptr) {
        int key = 0, modifiers = 0;
        QString text;
        QtKeyFromCode(replacement, &key, &modifiers, &text);
        QKeyEvent replaced(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        // sendEvent passes through the same event filter. Without this mark the filter would call
        // DeliverKey again, and a callback that replaces each key would recurse without end.
        gReplayedKey = &replaced;
        QCoreApplication::sendEvent(target, &replaced);
        gReplayedKey = nullptr;
        return 1;
    }
    return 0;
}

// One filter serves controls and panel windows alike. It runs before the widget sees the event,
// and a result of true keeps the event from the widget.
class EventWatcher : public QObject {
  public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (Control *c = ControlOf(watched))
            return ControlEvent(*c, watched, event);
        if (Panel *p = PanelOf(watched))
            return PanelEvent(*p, event);
        return false;
    }

  private:
    bool ControlEvent(Control &c, QObject *watched, QEvent *event) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (event == gReplayedKey)
                return false;
            // DeliverKey also offers the key to the panel's callback. If the widget then ignores
            // the event, Qt passes the same object on to the window, where PanelEvent recognises
            // it by its address.
            gLastKeyEvent = event;
            Panel *p = FindPanel(c.panel);
            return p != nullptr && DeliverKey(&c, *p, static_cast<QKeyEvent *>(event), watched) != 0;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Switching windows or opening a popup does not move the focus between controls, so
            // the control callbacks stay out of it. Panels learn of window switches through
            // WindowActivate and WindowDeactivate.
            if (gQuietChanges || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            if (event->type() == QEvent::FocusIn) {
                // Set before the callback runs, so that code asking for the active control there
                // gets the new one.
                if (Panel *p = FindPanel(c.panel))
                    p->activeCtrl = c.id;
                CallCtrl(c, EVENT_GOT_FOCUS, 0, 0);
            } else {
                CallCtrl(c, EVENT_LOST_FOCUS, 0, 0);
            }
            // The callback's result does not count here: the widget has to process its focus
            // change in either case.
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            Panel *p = FindPanel(c.panel);
            if (p == nullptr || !p->client)
                return false;
            // The position is relative to the watched widget, which for a list is its viewport,
            // while callbacks expect client coordinates with y first. A click at x 30, y 12 of the
            // client arrives as data1 12 and data2 30.
            QPoint at = static_cast<QWidget *>(watched)->mapTo(p->client, mouse->position().toPoint());
            bool dbl = event->type() == QEvent::MouseButtonDblClick;
            // A button other than the right one, the middle one included, is reported as a left
            // click.
            int ev = mouse->button() == Qt::RightButton ? (dbl ? EVENT_RIGHT_DOUBLE_CLICK : EVENT_RIGHT_CLICK)
                                                        : (dbl ? EVENT_LEFT_DOUBLE_CLICK : EVENT_LEFT_CLICK);
            // The callback may delete the widget; the QPointer then turns null and no dead address
            // is remembered.
            QPointer<QObject> target(watched);
            bool swallowed = CallCtrl(c, ev, at.y(), at.x()) != 0;
            // A swallowed press takes its release along (lists toggle check marks on release).
            gSwallowedPress = swallowed ? target.data() : nullptr;
            return swallowed;
        }
        case QEvent::MouseButtonRelease:
            if (watched != gSwallowedPress)
                return false;
            // The mark serves for one release; the next one on this widget goes through again
            // unless its press is swallowed too.
            gSwallowedPress = nullptr;
            return true;
        default:
            return false;
        }
    }

    bool PanelEvent(Panel &p, QEvent *event) {
        switch (event->type()) {
        case QEvent::Close: {
            event->ignore(); // the panel stays until the code hides or discards it
            // Copied now because the panel's callback may discard the panel before the main
            // callback needs the handle.
            int handle = p.handle;
            // With a close control set, closing the window is a commit of that control, and
            // neither the panel's callback nor the main callback gets EVENT_CLOSE.
            if (p.closeCtrl != 0) {
                auto it = p.controls.find(p.closeCtrl);
                if (it != p.controls.end())
                    OperatorCommit(*it->second);
                return true;
            }
            CallPanel(p, EVENT_CLOSE, 0, 0);
            if (gMainCallback != nullptr) { // the program's main window is closed through it
                DepthGuard guard;
                gMainCallback(handle, 0, EVENT_CLOSE, gMainCallbackData, 0, 0);
            }
            return true;
        }
        case QEvent::Resize:
            // The client is fitted first, so the callback already finds the new layout. This also
            // happens for resizes made by the program, which run no callback because only
            // window-system events are spontaneous.
            FitClientToWindow(p.handle);
            if (event->spontaneous() && !gQuietChanges)
                CallPanel(p, EVENT_PANEL_SIZE, 0, 0);
            return false;
        case QEvent::WindowActivate:
            CallPanel(p, EVENT_GOT_FOCUS, 0, 0);
            return false;
        case QEvent::WindowDeactivate:
            CallPanel(p, EVENT_LOST_FOCUS, 0, 0);
            return false;
        case QEvent::KeyPress:
            if (event == gLastKeyEvent || event == gReplayedKey) {
                gLastKeyEvent = nullptr; // a control's key propagating to its window
                return false;
            }
            return DeliverKey(nullptr, p, static_cast<QKeyEvent *>(event), nullptr) != 0;
        default:
            return false;
        }
    }
};

EventWatcher &Watcher() {
    static EventWatcher *watcher = new EventWatcher; // lives as long as the program
    return *watcher;
}

// GetUserEvent calls waiting for a commit, innermost last; a RunUserInterface loop
// started inside one hides it (null entry) until the loop ends.
struct UserEventWait {
    bool got = false;
    int event = EVENT_NONE;
    int panel = 0;
    int control = 0;
    // Stays null when GetUserEvent only polls, as there is then no loop to wake.
    QEventLoop *loop = nullptr;
};
std::vector<UserEventWait *> gWaits;

// Gives the event to the innermost wait and ends its loop. The first event wins: of two commits
// during one wait the second is dropped, as is one that arrives with no wait or a hidden one on
// top.
void OfferToWaiter(int event, int panel, int control) {
    if (gWaits.empty() || gWaits.back() == nullptr || gWaits.back()->got)
        return;
    UserEventWait *w = gWaits.back();
    w->got = true;
    w->event = event;
    w->panel = panel;
    w->control = control;
    if (w->loop)
        w->loop->exit(0);
}

} // namespace

// Calls come in pairs around a RunUserInterface loop. The null entry makes OfferToWaiter drop
// commits made inside that loop, so they cannot end a GetUserEvent further out.
void HideWaitsForNestedLoop(bool begin) {
    if (begin)
        gWaits.push_back(nullptr);
    else
        gWaits.pop_back();
}

// Key and click callers read a nonzero result as swallowed. The callback may discard the control,
// so look it up again before using it afterwards.
int CallCtrl(Control &control, int event, int data1, int data2) {
    if (control.callback == nullptr)
        return 0;
    DepthGuard guard;
    return control.callback(control.panel, control.id, event, control.callbackData, data1, data2);
}

int CallPanel(Panel &panel, int event, int data1, int data2) {
    if (panel.callback == nullptr)
        return 0;
    DepthGuard guard;
    return panel.callback(panel.handle, event, panel.callbackData, data1, data2);
}

// Only hot and validate controls commit. The callback runs before the waiter is told, and the ids
// are copied first because the control may be gone by then.
void OperatorCommit(Control &control) {
    if (control.mode != VAL_HOT && control.mode != VAL_VALIDATE)
        return;
    int panel = control.panel, id = control.id;
    CallCtrl(control, EVENT_COMMIT, 0, 0);
    OfferToWaiter(EVENT_COMMIT, panel, id);
}

void OperatorValueChanged(Control &control) {
    if (control.mode == VAL_INDICATOR)
        return;
    CallCtrl(control, EVENT_VAL_CHANGED, 0, 0);
}

// A waiting GetUserEvent receives the menu bar's handle in place of a panel and the item's id in
// place of a control.
void OperatorMenuChoice(MenuBar &bar, MenuItem &item) {
    int handle = bar.handle, id = item.id, panel = bar.panel;
    if (item.callback != nullptr) {
        DepthGuard guard;
        item.callback(handle, id, item.callbackData, panel);
    }
    OfferToWaiter(EVENT_MENU_COMMIT, handle, id);
}

// ControlOf recognises a widget by its properties. They are set here only for a list's viewport,
// so the input widget must carry its own.
void WatchControl(Control &control) {
    if (!control.input)
        return;
    control.input->installEventFilter(&Watcher());
    if (auto *list = qobject_cast<QListWidget *>(control.input)) {
        // Clicks land on the list's viewport: tag it as the same control.
        list->viewport()->setProperty("uiPanel", control.panel);
        list->viewport()->setProperty("uiControl", control.id);
        list->viewport()->installEventFilter(&Watcher());
    }
}

void WatchPanel(Panel &panel) {
    panel.window->setProperty("uiPanelWindow", panel.handle);
    panel.window->installEventFilter(&Watcher());
}

int EndTaskRequest() {
    if (gMainCallback == nullptr)
        return 0;
    DepthGuard guard;
    return gMainCallback(0, 0, EVENT_END_TASK, gMainCallbackData, 0, 0);
}

} // namespace ui_internal

using namespace ui_internal;

// Works only while the key is being delivered, with the serial the callback got as its second data
// value. With serial 7, a call made after the delivery fails because gKey is back at serial 0.
int SetKeyPressEventKey(int eventData2, int keyCode) {
    if (gKey.serial == 0 || gKey.serial != eventData2)
        return Fail(UIE_BAD_ARGUMENT, "SetKeyPressEventKey: no such key event is being delivered");
    gKey.replacement = keyCode;
    return 0;
}

int InstallMainCallback(CtrlCallbackPtr callback, void *callbackData, int) {
    gMainCallback = callback;
    gMainCallbackData = callbackData;
    return 0;
}

// Mode 0 handles pending events once and returns; other modes block until a commit arrives.
// Without an event both outputs are set to 0.
int GetUserEvent(int waitMode, int *panel, int *control) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    UserEventWait wait;
    gWaits.push_back(&wait);
    if (waitMode == 0) {
        ProcessSystemEvents();
    } else {
        QEventLoop loop;
        wait.loop = &loop;
        RunWaitLoop(loop, ui_testing::WaitKind::GetUserEvent, [&wait] { return wait.got; });
    }
    // No event is handled between the end of the loop above and this pop, so nobody can reach the
    // pointer to the loop once it is destroyed.
    gWaits.pop_back();
    if (panel != nullptr)
        *panel = wait.got ? wait.panel : 0;
    if (control != nullptr)
        *control = wait.got ? wait.control : 0;
    return wait.got ? wait.event : EVENT_NONE;
}
