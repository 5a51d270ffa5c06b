// The sample panel file of the tests, its callbacks (which record every call) and a
// fixture that loads and shows panel 1.
#pragma once

#include "ui/ui_testing.h"
#include "ui/userint.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sample {

enum { kPanel = 1, kAskPanel = 2, kChildPanel = 3 };
enum {
    kName = 2,
    kLevel = 3,
    kCount = 4,
    kMode = 5,
    kSteps = 6,
    kMessages = 7,
    kStatus = 8,
    kStopOnFail = 9,
    kOk = 10,
    kCancel = 11,
    kProgress = 12,
    kTicker = 13,
    kClock = 14,
    kGo = 15
};
enum {
    kFileMenu = 2,
    kOpen = 3,
    kClose = 4,
    kSeparator = 5,
    kExit = 6,
    kRunMenu = 7,
    kRunAll = 8,
    kModes = 9,
    kNormal = 10,
    kForcePass = 11
};

struct Call {
    int handle; // panel, or menu bar for menu calls
    int id;     // control or menu item (0 for panel calls)
    int event;  // EVENT_ (menu calls: EVENT_COMMIT)
    void *data;
    int data1, data2;
    int panel; // menu calls: the panel of the menu bar
};

// Every callback call in order; a test may answer control and panel events itself.
inline std::vector<Call> calls;
inline std::function<int(const Call &)> onControl;
inline std::function<int(const Call &)> onPanel;
inline std::function<void(const Call &)> onMenu;

inline int CVICALLBACK SampleCtrlCallback(int panel, int control, int event, void *data, int d1, int d2) {
    Call call{panel, control, event, data, d1, d2, panel};
    calls.push_back(call);
    return onControl ? onControl(call) : 0;
}

inline int CVICALLBACK SamplePanelCallback(int panel, int event, void *data, int d1, int d2) {
    Call call{panel, 0, event, data, d1, d2, panel};
    calls.push_back(call);
    return onPanel ? onPanel(call) : 0;
}

inline void CVICALLBACK SampleMenuCallback(int menuBar, int item, void *data, int panel) {
    Call call{menuBar, item, EVENT_COMMIT, data, 0, 0, panel};
    calls.push_back(call);
    if (onMenu)
        onMenu(call);
}

inline const CallbackEntry kCallbacks[] = {
    {"SampleCtrlCallback", SampleCtrlCallback},
    {"SamplePanelCallback", SamplePanelCallback},
    {"SampleMenuCallback", SampleMenuCallback},
};

inline std::string DataFile(const std::string &name) {
    return std::string(UI_TEST_DATA_DIR) + "/" + name;
}

inline std::string SampleFile() {
    return DataFile("sample.uir");
}

// Calls of one event kind (for one control, when given).
inline std::vector<Call> CallsOf(int event, int id = -1) {
    std::vector<Call> found;
    for (const Call &c : calls)
        if (c.event == event && (id < 0 || c.id == id))
            found.push_back(c);
    return found;
}

class SamplePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(RegisterCallbacks(kCallbacks, 3), 0) << UILLastErrorDetail();
        calls.clear();
        onControl = nullptr;
        onPanel = nullptr;
        onMenu = nullptr;
        panel = LoadPanel(0, SampleFile().c_str(), kPanel);
        ASSERT_GT(panel, 0) << UILErrorString(panel) << " " << UILLastErrorDetail();
        ASSERT_EQ(DisplayPanel(panel), 0);
        menuBar = GetPanelMenuBar(panel);
        ProcessSystemEvents();
        calls.clear(); // activation events of the first showing
    }
    void TearDown() override {
        onControl = nullptr;
        onPanel = nullptr;
        onMenu = nullptr;
        if (ui_testing::PanelExists(panel))
            DiscardPanel(panel);
        ProcessSystemEvents();
    }

    int panel = 0;
    int menuBar = 0;
};

} // namespace sample
