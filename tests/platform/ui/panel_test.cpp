// Panels from resource files: loading, callbacks bound by name, operator commits through
// the injector, values and attributes, popups, close box, keys, discarding.
#include "sample_panel.h"

#include "window_focus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

using namespace sample;

// The fixture supplies the loaded panel and the calls list that its callbacks append to. CallsOf
// filters that list by event and, when given, by control number, so a test can count one kind of
// event without caring what else was recorded.
TEST_F(SamplePanelTest, CommittedButtonRunsItsCallbackWithPanelControlAndEvent) {
    int data = 42;
    // The attribute carries a bare pointer, so the callback has to hand back this very address.
    // The check below compares addresses, not the value 42.
    ASSERT_EQ(SetCtrlAttribute(panel, kOk, ATTR_CALLBACK_DATA, static_cast<void *>(&data)), 0);
    ASSERT_EQ(ui_testing::CommitControl(panel, kOk), 0);
    std::vector<Call> commits = CallsOf(EVENT_COMMIT);
    // ASSERT rather than EXPECT: with no commit recorded, commits[0] below would index an empty
    // vector.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].handle, panel);
    EXPECT_EQ(commits[0].id, kOk);
    EXPECT_EQ(commits[0].data, &data);
    std::string name;
    EXPECT_EQ(GetCtrlAttribute(panel, kOk, ATTR_CALLBACK_NAME, &name), 0);
    EXPECT_EQ(name, "SampleCtrlCallback");
}

// Being dimmed, hidden or in indicator mode each refuses the operator by itself. Every refusal has
// to show twice, as a UIE_NOT_OPERABLE status and as a commit that is absent from the recorded
// calls.
TEST_F(SamplePanelTest, OperatorCannotUseDimmedHiddenOrIndicatorControls) {
    EXPECT_EQ(ui_testing::CommitControl(panel, kGo), UIE_NOT_OPERABLE); // dimmed in the file
    // Clearing the attribute takes effect at once: the same commit that was refused one line
    // earlier now returns 0.
    EXPECT_EQ(SetCtrlAttribute(panel, kGo, ATTR_DIMMED, 0), 0);
    EXPECT_EQ(ui_testing::CommitControl(panel, kGo), 0);
    EXPECT_EQ(SetCtrlAttribute(panel, kOk, ATTR_VISIBLE, 0), 0);
    EXPECT_EQ(ui_testing::CommitControl(panel, kOk), UIE_NOT_OPERABLE);
    EXPECT_EQ(SetCtrlAttribute(panel, kName, ATTR_CTRL_MODE, VAL_INDICATOR), 0);
    EXPECT_EQ(ui_testing::OperatorSetValue(panel, kName, "x"), UIE_NOT_OPERABLE);
    // Four operator actions were tried: kGo twice, then kOk and kName. One was accepted, so a
    // count of 1 with kGo's number shows that the three refused ones ran no commit callback.
    ASSERT_EQ(CallsOf(EVENT_COMMIT).size(), 1u);
    EXPECT_EQ(CallsOf(EVENT_COMMIT)[0].id, kGo);
    EXPECT_FALSE(ui_testing::CtrlVisible(panel, kOk));
    EXPECT_FALSE(ui_testing::CtrlDimmed(panel, kGo));
}

TEST_F(SamplePanelTest, OperatorTypingRaisesValueChangedThenCommit) {
    ASSERT_EQ(ui_testing::OperatorSetValue(panel, kName, "12345"), 0);
    // The whole list is counted here, not a filtered one. Five characters set in one go give one
    // value change and one commit, with no key presses, and the indexes below pin their order.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].event, EVENT_VAL_CHANGED);
    EXPECT_EQ(calls[1].event, EVENT_COMMIT);
    EXPECT_EQ(ui_testing::CtrlText(panel, kName), "12345");
    calls.clear();
    ASSERT_EQ(ui_testing::CommitControl(panel, kStopOnFail), 0); // a click toggles the box
    int checked = 0;
    EXPECT_EQ(GetCtrlVal(panel, kStopOnFail, &checked), 0);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(CallsOf(EVENT_COMMIT, kStopOnFail).size(), 1u);
}

// Reads and writes go by the type of the C++ argument, which must suit the control: text for
// string controls, numbers for numerics. A mismatch is reported as a status and leaves a detail
// text behind.
TEST_F(SamplePanelTest, ValuesByDataTypeAndTheirErrors) {
    std::string text;
    EXPECT_EQ(GetCtrlVal(panel, kName, &text), 0);
    EXPECT_EQ(text, "badge"); // the file's default
    // Twelve characters go into a field that holds nine. The call still returns 0, because text
    // that is too long is cut and not refused, so callers can't detect the loss from the status.
    EXPECT_EQ(SetCtrlVal(panel, kName, "0123456789AB"), 0);
    char small[6];
    // Pass the array itself, not a pointer to it: its size of 6 is what limits the copy to five
    // characters and the terminator.
    EXPECT_EQ(GetCtrlVal(panel, kName, small), 0);
    EXPECT_STREQ(small, "01234"); // cut to the buffer, terminated
    EXPECT_EQ(GetCtrlVal(panel, kName, &text), 0);
    EXPECT_EQ(text, "012345678"); // the field's maximum of 9 characters

    double level = 0;
    EXPECT_EQ(GetCtrlVal(panel, kLevel, &level), 0);
    EXPECT_DOUBLE_EQ(level, -10.5);
    EXPECT_EQ(SetCtrlVal(panel, kLevel, 3), 0); // ints go into double numerics
    EXPECT_EQ(GetCtrlVal(panel, kLevel, &level), 0);
    EXPECT_DOUBLE_EQ(level, 3.0);
    int count = 0;
    EXPECT_EQ(GetCtrlVal(panel, kCount, &count), 0);
    EXPECT_EQ(count, 3);

    EXPECT_EQ(SetCtrlVal(panel, kLevel, "high"), UIE_BAD_VALUE_TYPE);
    // The detail is read straight after the failing call, since the next failure brings its own
    // text. It has to name the control by number so that a wrong call can be found.
    EXPECT_NE(UILLastErrorDetail().find("control 3"), std::string::npos) << UILLastErrorDetail();
    EXPECT_EQ(SetCtrlVal(panel, kName, 5), UIE_BAD_VALUE_TYPE);
    EXPECT_EQ(GetCtrlVal(panel, kOk, &count), UIE_BAD_VALUE_TYPE);
    // An unknown control and an unknown panel have separate statuses. 99 and panel + 1000 are
    // numbers that nothing loaded here answers to.
    EXPECT_EQ(SetCtrlVal(panel, 99, 1), UIE_BAD_CONTROL);
    EXPECT_EQ(SetCtrlVal(panel + 1000, kName, "x"), UIE_BAD_PANEL);
    // ATTR_ON_COLOR is a real attribute that the LED kStatus accepts, but a string control has no
    // such thing. It gets the same status as the unknown number 9999 on the next line.
    EXPECT_EQ(SetCtrlAttribute(panel, kName, ATTR_ON_COLOR, 1), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, kName, 9999, 1), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, kStatus, ATTR_LABEL_TEXT, 3), UIE_BAD_VALUE_TYPE);
    EXPECT_TRUE(calls.empty()); // code never raises events
}

// The LED keeps its colour, label and value apart: writing the value 0 changes neither of the
// other two, which are read back afterwards.
TEST_F(SamplePanelTest, LedTextBoxAndLabelsTakeWhatTheShellWrites) {
    EXPECT_EQ(SetCtrlAttribute(panel, kStatus, ATTR_ON_COLOR, 0xFFFF00), 0);
    EXPECT_EQ(SetCtrlAttribute(panel, kStatus, ATTR_LABEL_TEXT, "Paused"), 0);
    EXPECT_EQ(SetCtrlVal(panel, kStatus, 0), 0);
    int color = 0;
    std::string label;
    EXPECT_EQ(GetCtrlAttribute(panel, kStatus, ATTR_ON_COLOR, &color), 0);
    EXPECT_EQ(color, 0xFFFF00);
    EXPECT_EQ(GetCtrlAttribute(panel, kStatus, ATTR_LABEL_TEXT, &label), 0);
    EXPECT_EQ(label, "Paused");
    EXPECT_EQ(ui_testing::CtrlText(panel, kStatus), "0");

    // No separator is put between two writes, so each message must bring its own newline. The same
    // call on a string control replaces the text instead.
    EXPECT_EQ(SetCtrlVal(panel, kMessages, "Single Pass Aborted.\n"), 0); // appends
    EXPECT_EQ(SetCtrlVal(panel, kMessages, "Test UUT Aborted.\n"), 0);
    EXPECT_EQ(ui_testing::CtrlText(panel, kMessages), "Single Pass Aborted.\nTest UUT Aborted.\n");
    EXPECT_EQ(ResetTextBox(panel, kMessages, "line 0\nline 1"), 0);
    EXPECT_EQ(ReplaceTextBoxLine(panel, kMessages, 0, "12:00:01"), 0);
    EXPECT_EQ(ReplaceTextBoxLine(panel, kMessages, 2, "appended"), 0); // index = count appends
    int lines = 0;
    EXPECT_EQ(GetNumTextBoxLines(panel, kMessages, &lines), 0);
    EXPECT_EQ(lines, 3);
    std::string line;
    EXPECT_EQ(GetTextBoxLine(panel, kMessages, 0, &line), 0);
    EXPECT_EQ(line, "12:00:01");
    // With three lines the readable indexes are 0 to 2. Index 3 equals the count, which
    // ReplaceTextBoxLine takes as an append, but reading there has nothing to return.
    EXPECT_EQ(GetTextBoxLine(panel, kMessages, 3, &line), UIE_INDEX_OUT_OF_RANGE);
    // Deleting the middle line also removes its line break, so "appended" moves up to index 1 and
    // no blank line stays behind.
    EXPECT_EQ(DeleteTextBoxLine(panel, kMessages, 1), 0);
    EXPECT_EQ(ui_testing::CtrlText(panel, kMessages), "12:00:01\nappended");
    EXPECT_EQ(InsertTextBoxLine(panel, kName, 0, "x"), UIE_NOT_LIST_CONTROL);
    int length = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, kMessages, ATTR_STRING_TEXT_LENGTH, &length), 0);
    // The line break counts as a character: 8 for "12:00:01", 1 for the newline and 8 for
    // "appended" make 17.
    EXPECT_EQ(length, 17);
}

// While a popup is installed, the operator is shut out of the other panels and the menu bar, but
// not out of the popup itself.
TEST_F(SamplePanelTest, ModalPopupBlocksOtherPanelsUntilRemoved) {
    int ask = LoadPanel(0, SampleFile().c_str(), kAskPanel);
    ASSERT_GT(ask, 0);
    // Installing is enough to bring the panel up; no DisplayPanel call is needed first.
    ASSERT_EQ(InstallPopup(ask), 0);
    EXPECT_TRUE(ui_testing::IsPopupInstalled(ask));
    // kOk itself is visible and not dimmed, and the same commit succeeds further down. The refusal
    // here comes from the popup alone.
    EXPECT_EQ(ui_testing::CommitControl(panel, kOk), UIE_NOT_OPERABLE);
    EXPECT_EQ(ui_testing::ChooseMenuItem(menuBar, kOpen), UIE_NOT_OPERABLE);
    EXPECT_EQ(ui_testing::CommitControl(ask, 3), 0);
    // 0 is passed instead of a handle, and the installed popup is the one taken down. It is
    // hidden, not discarded, so the handle stays valid until the DiscardPanel call at the end.
    EXPECT_EQ(RemovePopup(0), 0);
    EXPECT_FALSE(ui_testing::PanelVisible(ask));
    // With no popup left, the same call reports an error, so an unbalanced RemovePopup is noticed.
    EXPECT_EQ(RemovePopup(0), UIE_NOT_POPUP);
    EXPECT_EQ(ui_testing::CommitControl(panel, kOk), 0);
    EXPECT_EQ(DiscardPanel(ask), 0);
}

// The close box has two paths. With a close control set, it acts as a commit of that control;
// without one, the panel callback gets EVENT_CLOSE. In neither case does the toolkit take the
// panel away by itself.
TEST_F(SamplePanelTest, CloseBoxCommitsTheCloseControlOrTellsThePanel) {
    ASSERT_EQ(ui_testing::ClosePanelWindow(panel), 0);
    ASSERT_EQ(CallsOf(EVENT_COMMIT).size(), 1u);
    EXPECT_EQ(CallsOf(EVENT_COMMIT)[0].id, kCancel);
    EXPECT_TRUE(ui_testing::PanelVisible(panel)); // only code hides a panel
    calls.clear();
    // 0 means that no control stands for the close box, which switches to the second path.
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_CLOSE_CTRL, 0), 0);
    ASSERT_EQ(ui_testing::ClosePanelWindow(panel), 0);
    ASSERT_EQ(CallsOf(EVENT_CLOSE).size(), 1u);
    EXPECT_EQ(CallsOf(EVENT_CLOSE)[0].handle, panel);
    // A control number that the panel doesn't have is refused when it is set, not later when the
    // operator closes the window.
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_CLOSE_CTRL, 77), UIE_BAD_CONTROL);
}

TEST_F(SamplePanelTest, MainCallbackHearsWindowClosesAndMayRefuseTheEndOfTheProgram) {
    // These are static because the callback below has no captures, which is what lets a lambda
    // convert to a plain function pointer. Static locals can still be used inside it.
    static std::vector<Call> mainCalls;
    static int refuse = 1;
    mainCalls.clear();
    auto mainCallback = [](int handle, int control, int event, void *data, int d1, int d2) {
        mainCalls.push_back({handle, control, event, data, d1, d2, handle});
        // The return value matters for EVENT_END_TASK: non-zero refuses the end of the program.
        // RequestEndTask hands that answer back, first 1 and then, once refuse is cleared, 0.
        return event == EVENT_END_TASK ? refuse : 0;
    };
    ASSERT_EQ(InstallMainCallback(mainCallback, &refuse, 0), 0);
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_CLOSE_CTRL, 0), 0);
    ASSERT_EQ(ui_testing::ClosePanelWindow(panel), 0);
    EXPECT_EQ(ui_testing::RequestEndTask(), 1);
    refuse = 0;
    EXPECT_EQ(ui_testing::RequestEndTask(), 0);
    // The callback is taken out before the ASSERT below, so that a failure there can't leave it
    // installed for later tests.
    InstallMainCallback(nullptr, nullptr, 0);
    // One window close and two end requests make three calls.
    ASSERT_EQ(mainCalls.size(), 3u);
    EXPECT_EQ(mainCalls[0].handle, panel);
    EXPECT_EQ(mainCalls[0].event, EVENT_CLOSE);
    EXPECT_EQ(mainCalls[1].event, EVENT_END_TASK);
    EXPECT_EQ(mainCalls[1].data, &refuse);
    EXPECT_EQ(CallsOf(EVENT_CLOSE).size(), 1u); // the panel callback heard it first
}

TEST_F(SamplePanelTest, KeyCallbacksCanSwallowOrReplaceTheKey) {
    // A masked entry: every character typed reaches the field as '*'.
    std::string typed;
    // Returning 1 swallows the key and 0 lets it go on. The event is checked first because this
    // handler hears other events as well, for which data1 and data2 hold no key.
    onControl = [&](const Call &c) {
        if (c.event != EVENT_KEYPRESS || c.id != kName)
            return 0;
        // data1 packs modifiers, virtual key and character together, so it must be masked before
        // comparing. The arrow has to return here, before the append below, because it stands for
        // no character.
        if ((c.data1 & VAL_VKEY_MASK) == VAL_LEFT_ARROW_VKEY)
            return 1;
        typed += static_cast<char>(c.data1 & VAL_ASCII_KEY_MASK);
        // data2 identifies the key event in progress. Handing it back is how the callback changes
        // that one key, while typed keeps the character really pressed.
        SetKeyPressEventKey(c.data2, '*');
        return 0;
    };
    // The field loads with the text "badge". It must be emptied first, or the final text would not
    // be just the two stars.
    ASSERT_EQ(SetCtrlVal(panel, kName, ""), 0);
    ASSERT_EQ(ui_testing::PressKey(panel, kName, 'p'), 0);
    ASSERT_EQ(ui_testing::PressKey(panel, kName, 'w'), 0);
    ASSERT_EQ(ui_testing::PressKey(panel, kName, VAL_LEFT_ARROW_VKEY), 0);
    EXPECT_EQ(typed, "pw");
    EXPECT_EQ(ui_testing::CtrlText(panel, kName), "**");
    // Keys not swallowed by the control go on to the panel callback, Ctrl letters in upper case.
    ASSERT_EQ(ui_testing::PressKey(panel, kSteps, VAL_MENUKEY_MODIFIER | 'c'), 0);
    std::vector<Call> panelKeys;
    // Records with id 0 come from the panel callback, so this loop picks out the keys that the
    // controls let through.
    for (const Call &c : calls)
        if (c.event == EVENT_KEYPRESS && c.id == 0)
            panelKeys.push_back(c);
    ASSERT_EQ(panelKeys.size(), 3u); // 'p', 'w', Ctrl+C; the swallowed arrow never got there
    EXPECT_EQ(panelKeys[2].data1, VAL_MENUKEY_MODIFIER | 'C');
    // The event number has to belong to a key press being handled; any other number, such as 12345
    // here, is an error.
    EXPECT_EQ(SetKeyPressEventKey(12345, 'x'), UIE_BAD_ARGUMENT);
}

TEST_F(SamplePanelTest, FocusMovesRaiseLostAndGotFocus) {
    // Through the toolkit: the window active, the focus moved into one field, then to the next.
    QWidget *name = ui_testing::CtrlWidget(panel, kName);
    QWidget *level = ui_testing::CtrlWidget(panel, kLevel);
    ASSERT_TRUE(name && level);
    // Qt gives keyboard focus to widgets of the active window. Without this step setFocus would be
    // remembered, but focusWidget would not become name.
    testsupport::ActivateWindowOf(name);
    name->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), name);
    // Moving into the first field may have raised events of its own. They are dropped so that the
    // counts below cover the move from name to level alone.
    calls.clear();
    level->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), level);
    EXPECT_EQ(GetActiveCtrl(panel), kLevel);
    EXPECT_EQ(CallsOf(EVENT_LOST_FOCUS, kName).size(), 1u);
    EXPECT_EQ(CallsOf(EVENT_GOT_FOCUS, kLevel).size(), 1u);
    calls.clear();

    // The injector's stand-in does the same.
    ASSERT_EQ(ui_testing::FocusControl(panel, kName), 0);
    // Focus was already on kLevel, so these two calls go away and come back. Filtering by control
    // leaves one loss for kName and one gain for kLevel, both from this second call.
    ASSERT_EQ(ui_testing::FocusControl(panel, kLevel), 0);
    EXPECT_EQ(GetActiveCtrl(panel), kLevel);
    ASSERT_EQ(CallsOf(EVENT_LOST_FOCUS, kName).size(), 1u);
    ASSERT_EQ(CallsOf(EVENT_GOT_FOCUS, kLevel).size(), 1u);
    calls.clear();
    EXPECT_EQ(SetActiveCtrl(panel, kName), 0); // code moves the focus quietly
    EXPECT_EQ(GetActiveCtrl(panel), kName);
    EXPECT_TRUE(CallsOf(EVENT_GOT_FOCUS).empty());
}

// Discarding happens in two stages. The handle dies at once and later calls get UIE_BAD_PANEL,
// while the widgets last until events are processed, because the commit that led here is still
// running on them.
TEST_F(SamplePanelTest, PanelDiscardedFromItsOwnCallbackIsGoneSafely) {
    onControl = [&](const Call &c) {
        if (c.event == EVENT_COMMIT && c.id == kOk) {
            EXPECT_EQ(DiscardPanel(c.handle), 0);
        }
        return 0;
    };
    // The panel is already gone when this returns, and the commit still has to report success.
    ASSERT_EQ(ui_testing::CommitControl(panel, kOk), 0);
    EXPECT_FALSE(ui_testing::PanelExists(panel));
    EXPECT_EQ(CallsOf(EVENT_DISCARD).size(), 10u); // every control with a callback, then the panel
    // Controls are told before their panel, so the last record carries id 0. The ten are nine
    // controls and the panel itself.
    EXPECT_EQ(CallsOf(EVENT_DISCARD).back().id, 0);
    EXPECT_EQ(SetCtrlVal(panel, kName, "x"), UIE_BAD_PANEL);
    ProcessSystemEvents(); // the widgets go now
}

// The first argument of LoadPanel makes the difference: a panel handle gives a child inside that
// panel, where the other tests pass 0 for a panel of its own.
TEST_F(SamplePanelTest, ChildPanelLivesInsideItsParentAndGoesWithIt) {
    int child = LoadPanel(panel, SampleFile().c_str(), kChildPanel);
    ASSERT_GT(child, 0);
    // Loading doesn't show a panel; DisplayPanel below does.
    EXPECT_FALSE(ui_testing::PanelVisible(child));
    EXPECT_EQ(SetPanelAttribute(child, ATTR_LEFT, 8), 0);
    EXPECT_EQ(SetPanelAttribute(child, ATTR_TOP, 364), 0);
    EXPECT_EQ(DisplayPanel(child), 0);
    EXPECT_TRUE(ui_testing::PanelVisible(child));
    int parent = 0;
    EXPECT_EQ(GetPanelAttribute(child, ATTR_PANEL_PARENT, &parent), 0);
    EXPECT_EQ(parent, panel);
    // A child panel can't serve as a popup, even though its handle is valid and it is on display.
    EXPECT_EQ(InstallPopup(child), UIE_BAD_PANEL);
    // Just the parent is discarded here. The child's handle goes with it, so it needs no
    // DiscardPanel call of its own.
    EXPECT_EQ(DiscardPanel(panel), 0);
    EXPECT_FALSE(ui_testing::PanelExists(child));
}

TEST_F(SamplePanelTest, PanelAttributes) {
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_TITLE, "Calibration Test Station"), 0);
    std::string title;
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_TITLE, &title), 0);
    EXPECT_EQ(title, "Calibration Test Station");
    int width = 0, resource = 0;
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_WIDTH, &width), 0);
    EXPECT_EQ(width, 560);
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_RESOURCE_ID, &resource), 0);
    EXPECT_EQ(resource, kPanel);
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER), 0);
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER), 0);
    // Three different refusals follow: a value of the wrong type, a width outside the allowed
    // range, and an attribute that can be read, as above, but not set.
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_TITLE, 3), UIE_BAD_VALUE_TYPE);
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_WIDTH, 0), UIE_BAD_VALUE);
    EXPECT_EQ(SetPanelAttribute(panel, ATTR_RESOURCE_ID, 3), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(HidePanel(panel), 0);
    EXPECT_FALSE(ui_testing::PanelVisible(panel));
    // Hiding the panel makes its controls unusable, although kOk itself was not hidden. The panel
    // stays loaded, so it can still be found by its resource number below.
    EXPECT_EQ(ui_testing::CommitControl(panel, kOk), UIE_NOT_OPERABLE);
    EXPECT_EQ(ui_testing::FindPanelByResource(kPanel), panel);
}

TEST_F(SamplePanelTest, DuplicatedListCarriesItemsCallbackAndCheckMode) {
    int copy = DuplicateCtrl(panel, kSteps, panel, "", 150, 20);
    // Everything below addresses the copy by this number, so the test stops here if no new control
    // came back.
    ASSERT_GT(copy, kGo);
    int count = 0, checkMode = 0;
    EXPECT_EQ(GetNumListItems(panel, copy, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetCtrlAttribute(panel, copy, ATTR_CHECK_MODE, &checkMode), 0);
    EXPECT_EQ(checkMode, 1);
    EXPECT_EQ(ui_testing::OperatorSelectIndex(panel, copy, 2), 0);
    // Filtering by the copy's number shows that the shared callback is told about the copy and not
    // about the list it came from.
    ASSERT_EQ(CallsOf(EVENT_VAL_CHANGED, copy).size(), 1u);
    EXPECT_EQ(DiscardCtrl(panel, copy), 0);
    // Discarding one control tells its callback once, and from then on its number is unknown on
    // the panel.
    EXPECT_EQ(CallsOf(EVENT_DISCARD, copy).size(), 1u);
    EXPECT_EQ(GetNumListItems(panel, copy, &count), UIE_BAD_CONTROL);
}

// ---- loading errors ---------------------------------------------------------------

namespace {

// Writes the text to a file in dir and loads it as a top-level panel. The result is LoadPanel's
// own: a handle above 0 or an error status. Loading the same name again overwrites the file, since
// WriteOnly truncates it.
int LoadText(const QTemporaryDir &dir, const char *name, const std::string &text, int resource) {
    QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    // QFile buffers its writes. LoadPanel opens the path anew and could find an incomplete file if
    // this one were not closed first.
    f.close();
    return LoadPanel(0, path.toUtf8().constData(), resource);
}

} // namespace

TEST(PanelFiles, BadFilesGiveClearErrorsNamingFilePanelAndControl) {
    // This test runs without the fixture, so it registers the callbacks itself. One row depends on
    // them: a name known as a control callback must not be accepted for a panel.
    RegisterCallbacks(kCallbacks, 3);
    QTemporaryDir dir;
    // Each row gives the file's text, the panel number to ask for, the expected status and a
    // fragment that must occur somewhere in the error detail.
    struct Case {
        const char *text;
        int resource;
        int status;
        const char *detail;
    } cases[] = {
        {"{ not json", 1, UIE_BAD_FILE_FORMAT, "bad.uir: not valid JSON"},
        {"[]", 1, UIE_BAD_FILE_FORMAT, "one JSON object"},
        {R"({"panels":[{"id":1,"controls":[{"id":2,"type":"knob"}]}]})", 1, UIE_BAD_FILE_FORMAT,
         "panel 1, control 2: unknown control type \"knob\""},
        {R"({"panels":[{"id":1,"controls":[{"id":2,"type":"command","lable":"x"}]}]})", 1,
         UIE_BAD_FILE_FORMAT, "control 2: unknown key \"lable\""},
        {R"({"panels":[{"id":1,"controls":[{"id":2,"type":"command"},{"id":2,"type":"led"}]}]})", 1,
         UIE_BAD_FILE_FORMAT, "control 2: control number used twice"},
        {R"({"panels":[{"id":1,"controls":[{"id":2,"type":"numeric","value":"x"}]}]})", 1,
         UIE_BAD_FILE_FORMAT, "control 2, value: value must be a number"},
        {R"({"panels":[{"id":1,"controls":[{"id":5,"type":"command","callback":"NoSuchCallback"}]}]})", 1,
         UIE_CALLBACK_NOT_FOUND, "bad.uir, panel 1, control 5: control callback \"NoSuchCallback\""},
        {R"({"panels":[{"id":1,"callback":"SampleCtrlCallback"}]})", 1, UIE_CALLBACK_NOT_FOUND,
         "panel 1: panel callback \"SampleCtrlCallback\" is not registered"},
        {R"({"panels":[{"id":1,"menuBar":1}],"menuBars":[{"id":1,"menus":[{"id":2,"items":[{"id":3,"callback":"Nope"}]}]}]})",
         1, UIE_CALLBACK_NOT_FOUND, "menu bar 1, menu 2, item 3: menu callback \"Nope\""},
        {R"({"panels":[{"id":1,"menuBar":4}]})", 1, UIE_BAD_FILE_FORMAT, "\"menuBar\" names no menu bar"},
        {R"({"panels":[{"id":1}]})", 7, UIE_RESOURCE_NOT_FOUND, "bad.uir: no panel 7"},
        {R"({"panels":[{"id":1,"controls":[{"id":2,"type":"textbox","password":true}]}]})", 1,
         UIE_BAD_FILE_FORMAT, "control 2: \"password\" is only for string controls"},
        {R"({"panels":[{"id":1,"controls":[{"id":2,"type":"led","fixedPitch":true}]}]})", 1,
         UIE_BAD_FILE_FORMAT, "control 2: \"fixedPitch\" is only for string controls and text boxes"},
        {R"({"panels":[{"id":1,"controls":[{"id":2,"type":"string","scrollBars":false}]}]})", 1,
         UIE_BAD_FILE_FORMAT, "control 2: \"scrollBars\" is only for text boxes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The count is compared with its value before the load and not with 0, so panels left by
        // other code don't disturb the check.
        size_t before = ui_testing::LoadedPanels().size();
        EXPECT_EQ(LoadText(dir, "bad.uir", c.text, c.resource), c.status);
        EXPECT_NE(UILLastErrorDetail().find(c.detail), std::string::npos) << UILLastErrorDetail();
        EXPECT_EQ(ui_testing::LoadedPanels().size(), before); // nothing half-built stays
    }
    // These three fail before any content matters: the file doesn't exist, the path is null, or
    // the parent handle names no panel although the file is good.
    EXPECT_EQ(LoadPanel(0, dir.filePath("missing.uir").toUtf8().constData(), 1), UIE_FILE_NOT_FOUND);
    EXPECT_NE(UILLastErrorDetail().find("missing.uir"), std::string::npos);
    EXPECT_EQ(LoadPanel(0, nullptr, 1), UIE_BAD_ARGUMENT);
    EXPECT_EQ(LoadPanel(12345, SampleFile().c_str(), 1), UIE_BAD_PANEL);
}

// Numbers beyond an int's range in a panel file: a double keeps its value and its int view is
// held to the range, the ranges of int numerics are held to it, and a timer interval whose
// milliseconds would not fit is refused (converting such numbers unchecked is undefined).
TEST(PanelFiles, NumbersBeyondTheIntRangeAreHeldOrRefused) {
    QTemporaryDir dir;
    int panel = LoadText(dir, "big.uir", R"({"panels":[{"id":1,"controls":[
        {"id":2,"type":"numeric","value":7e9},
        {"id":3,"type":"numeric","dataType":"int","min":3e9,"max":1e300,"value":5},
        {"id":4,"type":"numeric","dataType":"int","min":-1e300,"max":-3e9,"value":5},
        {"id":5,"type":"progress","value":-1e300},
        {"id":6,"type":"ring","dataType":"double","items":[{"label":"big","value":-7e9}]}]}]})",
                         1);
    ASSERT_GT(panel, 0) << UILLastErrorDetail();
    double d = 0;
    EXPECT_EQ(GetCtrlVal(panel, 2, &d), 0);
    // Exact comparison is fine here, because 7e9 is a whole number that a double holds without
    // rounding.
    EXPECT_EQ(d, 7e9);
    int i = 0;
    EXPECT_EQ(GetCtrlVal(panel, 3, &i), 0);
    // Both limits, 3e9 and 1e300, are held to 2147483647. The range shrinks to that single value,
    // and the 5 in the file is raised to it.
    EXPECT_EQ(i, 2147483647);
    EXPECT_EQ(GetCtrlVal(panel, 4, &i), 0);
    // The mirrored case: both limits fall below the int range and are held to its lower end. That
    // end is -2147483647, one above the smallest value a 32-bit int has.
    EXPECT_EQ(i, -2147483647);
    EXPECT_EQ(GetCtrlVal(panel, 6, &d), 0);
    EXPECT_EQ(d, -7e9);
    DiscardPanel(panel);

    // 3e6 seconds are 3e9 milliseconds, more than the 2147483647 that fit. The largest whole
    // number allowed, 2147483 seconds, gives 2147483000 and still fits.
    EXPECT_EQ(LoadText(dir, "timer.uir",
                       R"({"panels":[{"id":1,"controls":[{"id":2,"type":"timer","interval":3e6}]}]})", 1),
              UIE_BAD_FILE_FORMAT);
    EXPECT_NE(UILLastErrorDetail().find("\"interval\" must be above 0 and at most 2147483 seconds"),
              std::string::npos)
        << UILLastErrorDetail();
}

// A name stands for one function at a time, since panel files bind callbacks by name alone.
TEST(PanelFiles, CallbackNameTakenByAnotherFunctionIsRefused) {
    static const CallbackEntry first[] = {{"SharedName", sample::SampleCtrlCallback}};
    static const CallbackEntry second[] = {{"SharedName", sample::SamplePanelCallback}};
    EXPECT_EQ(RegisterCallbacks(first, 1), 0);
    EXPECT_EQ(RegisterCallbacks(first, 1), 0); // the same table again is fine
    EXPECT_EQ(RegisterCallbacks(second, 1), UIE_CALLBACK_CONFLICT);
    EXPECT_NE(UILLastErrorDetail().find("SharedName"), std::string::npos);
    // One call is enough although the table was registered twice, so registrations are not
    // counted. The name is then free for the other function.
    EXPECT_EQ(UnregisterCallbacks(first, 1), 0);
    EXPECT_EQ(RegisterCallbacks(second, 1), 0);
    EXPECT_EQ(UnregisterCallbacks(second, 1), 0);
}
