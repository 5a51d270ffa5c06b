// The file viewer: what a view shows for small and large files, one view per file, refreshing by
// hand and on focus, a file that disappears, closing views, printing and the viewer's errors.
#include "file_viewer.h"
#include "report_fixture.h"

#include "txattributes.h"
#include "ui/ui_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Drives the viewer through its public calls, its panel callback and the controls on its panels,
// then compares the text on screen with the file on disk. Opening a file gives a positive view id,
// and the panel is found again by that id in its callback data. The report manager runs beside the
// viewer because some viewed files are reports with text still buffered. Closing a view takes its
// id away at once but discards its panel only when events are next processed, so tests call
// ProcessSystemEvents before looking for it.
constexpr const char *kNotice =
    "<The file is too large to display, displaying bottom portion of file only>\n...\n\n";

// Both managers are open for each test and are closed in reverse order. A test that closes the
// view manager itself has to open it again.
class FileViewer : public shelltest::EngineSequence {
  protected:
    void SetUp() override {
        EngineSequence::SetUp();
        VIEW_UIR_NAME = testsupport::SourceDir() + "/uir/txrtvwu.uir";
        ASSERT_EQ(RT_OpenRptManager(), 0);
        ASSERT_EQ(VIEW_OpenViewManager(), 0);
    }
    // The discards queued by closing the views are processed while the rest of the fixture is
    // still up.
    void TearDown() override {
        VIEW_CloseViewManager();
        ProcessSystemEvents(); // the deferred discards
        RT_CloseRptManager();
        VIEW_UIR_NAME.clear();
        EngineSequence::TearDown();
    }
    int Open(const std::string &path) { return VIEW_OpenViewBuffer(path.c_str(), nullptr, nullptr); }
    // Returns 0 when no loaded panel carries the id. The id must be positive, since 0 would match
    // a panel without callback data.
    static int PanelOf(int id) {
        for (int panel : ui_testing::LoadedPanels()) {
            void *data = nullptr;
            GetPanelAttribute(panel, ATTR_CALLBACK_DATA, &data);
            if (data == reinterpret_cast<void *>(static_cast<intptr_t>(id)))
                return panel;
        }
        return 0;
    }
    static std::string Shown(int panel) { return ui_testing::CtrlText(panel, TXVIEW_PANEL_TEXT); }

    testsupport::TempDir dir;
};

TEST_F(FileViewer, LargeFilesShowTheirLastBytesAfterANotice) {
    std::string lines; // 10 000 CR LF lines of 10 bytes: "line0000\r\n" ...
    for (int i = 0; i < 10000; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "line%04d\r\n", i);
        lines += line;
    }
    // The cut is made on raw file bytes, before line ends are converted, so the limit counts each
    // CR although none of them is shown.
    std::string tail = lines.substr(100000 - VIEW_MAX_BYTES);
    std::string tailText;
    // Drops a CR only when an LF follows; a lone CR, or one at the very end, stays.
    // "one\r\ntwo\r\n" goes from 10 bytes to 8 characters this way.
    for (size_t i = 0; i < tail.size(); ++i)
        if (!(tail[i] == '\r' && i + 1 < tail.size() && tail[i + 1] == '\n'))
            tailText += tail[i];
    // The first two cases sit on either side of the limit: 32766 bytes are shown plain, while
    // 32767 bytes get the notice although all of them are still shown.
    const struct {
        std::string content;
        std::string shown;
    } cases[] = {{std::string(32766, 'a'), std::string(32766, 'a')},
                 {std::string(32767, 'b'), kNotice + std::string(32767, 'b')},
                 {"one\r\ntwo\r\n", "one\ntwo\n"},
                 {lines, kNotice + tailText}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.size());
        // A fresh name for each case, since opening the same path again would return the earlier
        // view.
        const std::string path = dir.file("f" + std::to_string(++n) + ".rpt");
        WriteFileBytes(path, c.content);
        const int id = Open(path);
        ASSERT_GT(id, 0);
        const int panel = PanelOf(id);
        ASSERT_GT(panel, 0);
        EXPECT_EQ(Shown(panel), c.shown);
    }
    EXPECT_LT(tailText.size(), static_cast<size_t>(VIEW_MAX_BYTES)); // line ends were CR LF
}

TEST_F(FileViewer, OneViewPerFileRefreshedWhenOpenedAgain) {
    const std::string path = dir.file("run.rpt");
    WriteFileBytes(path, "first\n");
    const int id = Open(path);
    ASSERT_GT(id, 0);
    const int panel = PanelOf(id);
    std::string title;
    GetPanelAttribute(panel, ATTR_TITLE, &title);
    EXPECT_EQ(title, "File Viewer: " + path);
    EXPECT_TRUE(ui_testing::PanelVisible(panel));
    WriteFileBytes(path, "second\n");
    // Opening the path again gives the same id and reads the file anew, so the new text shows
    // without a refresh.
    EXPECT_EQ(Open(path), id);
    EXPECT_EQ(Shown(panel), "second\n");
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 1);
    EXPECT_EQ(VIEW_GetViewBufId(path.c_str()), id);
    // Positions count from 1, so with one view open position 2 is already out of range.
    EXPECT_EQ(VIEW_GetNthViewBufId(1), id);
    EXPECT_EQ(VIEW_GetNthViewBufId(2), VIEW_ERR_BAD_ARGUMENT);
}

TEST_F(FileViewer, ReportTextStillBufferedIsOnDiskBeforeItIsShown) {
    const std::string path = dir.file("report.rpt");
    const int buf = RT_OpenRptBuffer(path.c_str(), TX_REPORT_OVERWRITE, 1, 2000, nullptr);
    ASSERT_EQ(RT_WriteToRptBuffer(buf, "T1300 - Level  PASS\n", -1), 0);
    const int id = Open(path);
    ASSERT_GT(id, 0);
    // Nothing here flushes or closes the report buffer; opening the view is what brings its text
    // to disk.
    EXPECT_EQ(Shown(PanelOf(id)), "T1300 - Level  PASS\n");
    // The next write appends to what is shown.
    ASSERT_EQ(RT_WriteToRptBuffer(buf, "T1400 - Flat  FAIL\n", -1), 0);
    ASSERT_EQ(ui_testing::CommitControl(PanelOf(id), TXVIEW_PANEL_REFRESH), 0);
    EXPECT_EQ(Shown(PanelOf(id)), "T1300 - Level  PASS\nT1400 - Flat  FAIL\n");
}

TEST_F(FileViewer, FocusRefreshesOnlyWithAutoRefreshAndAChangedSize) {
    const std::string path = dir.file("grow.rpt");
    WriteFileBytes(path, "aaaa");
    const int id = Open(path);
    const int panel = PanelOf(id);
    // Hands the focus event straight to the callback with the view id as its data, so the test
    // doesn't depend on the window system moving the focus.
    auto focus = [&] {
        VIEW_PanelCallback(panel, EVENT_GOT_FOCUS, reinterpret_cast<void *>(intptr_t{id}), 0, 0);
    };
    WriteFileBytes(path, "bbbb"); // same size: not read again
    focus();
    EXPECT_EQ(Shown(panel), "aaaa");
    WriteFileBytes(path, "ccccc");
    focus();
    EXPECT_EQ(Shown(panel), "ccccc");
    // From 5 bytes to 2: any difference in size counts, not only growth.
    WriteFileBytes(path, "dd"); // shrunk
    focus();
    EXPECT_EQ(Shown(panel), "dd");
    // Without auto refresh the focus changes nothing.
    ASSERT_EQ(ui_testing::OperatorSetValue(panel, TXVIEW_PANEL_AUTOREFRESH, 0), 0);
    // The size differs again, 6 bytes against 2, so only the switched-off auto refresh can hold
    // back the new text.
    WriteFileBytes(path, "eeeeee");
    focus();
    EXPECT_EQ(Shown(panel), "dd");
}

TEST_F(FileViewer, AFileThatDisappearsIsReported) {
    const std::string path = dir.file("gone.rpt");
    WriteFileBytes(path, "text");
    const int id = Open(path);
    std::filesystem::remove(path);
    ASSERT_EQ(ui_testing::CommitControl(PanelOf(id), TXVIEW_PANEL_REFRESH), 0);
    EXPECT_EQ(Shown(PanelOf(id)), "<File no longer exists>");
    // A missing file is not an error for a refresh: the view stays open with the message as its
    // text.
    EXPECT_EQ(VIEW_RefreshViewBuffer(id, 0), 0);
}

TEST_F(FileViewer, CallerTextBoxAndClosingEveryView) {
    shelltest::StandInMainWindow window;
    const std::string a = dir.file("a.rpt"), b = dir.file("b.rpt"), c = dir.file("c.rpt");
    // Each file holds its own path, so the text shown tells which file was read.
    for (const std::string &f : {a, b, c})
        WriteFileBytes(f, f);
    const int main = window.panel(), box = TXGUI_MAIN_MESSAGES;
    // With both a panel and a control given, the text goes into the caller's box.
    const int inBox = VIEW_OpenViewBuffer(a.c_str(), &main, &box);
    ASSERT_GT(inBox, 0);
    EXPECT_EQ(window.MessageBox(), a);
    const int own1 = Open(b), own2 = Open(c);
    const int panel1 = PanelOf(own1), panel2 = PanelOf(own2);
    ASSERT_GT(panel1, 0);
    ASSERT_GT(panel2, 0);
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 3);
    // Position 1 is the view opened last.
    EXPECT_EQ(VIEW_GetNthViewBufId(1), own2);

    // The id -1 closes every view at once.
    EXPECT_EQ(VIEW_CloseViewBuffer(-1), 0);
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 0);
    EXPECT_TRUE(ui_testing::PanelExists(panel1)); // discarded after the current event
    ProcessSystemEvents();
    EXPECT_FALSE(ui_testing::PanelExists(panel1));
    EXPECT_FALSE(ui_testing::PanelExists(panel2));
    // The caller's panel outlives the view that was shown in it.
    EXPECT_TRUE(ui_testing::PanelExists(main));
}

TEST_F(FileViewer, CloseButtonAndResize) {
    const std::string path = dir.file("r.rpt");
    WriteFileBytes(path, "x");
    const int id = Open(path);
    const int panel = PanelOf(id);
    int width = 0, height = 0, boxWidth = 0, boxHeight = 0;
    GetPanelAttribute(panel, ATTR_WIDTH, &width);
    GetPanelAttribute(panel, ATTR_HEIGHT, &height);
    GetCtrlAttribute(panel, TXVIEW_PANEL_TEXT, ATTR_WIDTH, &boxWidth);
    GetCtrlAttribute(panel, TXVIEW_PANEL_TEXT, ATTR_HEIGHT, &boxHeight);
    // One side grows and the other shrinks, so a mix-up of width and height would show. The text
    // box has to change by the same amounts as its panel.
    SetPanelAttribute(panel, ATTR_WIDTH, width + 100);
    SetPanelAttribute(panel, ATTR_HEIGHT, height - 50);
    VIEW_PanelCallback(panel, EVENT_PANEL_SIZE, reinterpret_cast<void *>(intptr_t{id}), 0, 0);
    int newWidth = 0, newHeight = 0;
    GetCtrlAttribute(panel, TXVIEW_PANEL_TEXT, ATTR_WIDTH, &newWidth);
    GetCtrlAttribute(panel, TXVIEW_PANEL_TEXT, ATTR_HEIGHT, &newHeight);
    EXPECT_EQ(newWidth, boxWidth + 100);
    EXPECT_EQ(newHeight, boxHeight - 50);

    ASSERT_EQ(ui_testing::CommitControl(panel, TXVIEW_PANEL_CLOSE), 0);
    ProcessSystemEvents();
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 0);
    EXPECT_FALSE(ui_testing::PanelExists(panel));
    // The window's close box closes the view as well.
    const int again = PanelOf(Open(path));
    ASSERT_EQ(ui_testing::ClosePanelWindow(again), 0);
    ProcessSystemEvents();
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 0);
    EXPECT_FALSE(ui_testing::PanelExists(again));
}

TEST_F(FileViewer, PrintSendsTheCurrentReportToThePrintCommand) {
    const std::string report = dir.file("seq.rpt");
    // Makes the viewed file the report of the current sequence, which is the one the Print button
    // is expected to send.
    ASSERT_EQ(TXSetSeqText(seq, -1, TX_SEQ_ATTR_REPORT_FILE, report), 0);
    gTopLevelSeqId = seq;
    const int buf = RT_OpenRptBuffer(report.c_str(), TX_REPORT_OVERWRITE, 1, 2000, nullptr);
    ASSERT_EQ(RT_WriteToRptBuffer(buf, "printed line\n", -1), 0);
    // Stand-in print commands: one that keeps what it was given, one that fails.
    const std::string printed = dir.file("printed.txt");
    const std::string printer = dir.file("print.sh"), broken = dir.file("broken.sh");
    // The script copies its first argument, so the printed file appears only if the command is
    // given the report's path there.
    WriteFileBytes(printer, "#!/bin/sh\ncp \"$1\" '" + printed + "'\n");
    WriteFileBytes(broken, "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(printer, std::filesystem::perms::owner_all);
    std::filesystem::permissions(broken, std::filesystem::perms::owner_all);

    const int id = Open(report);
    ui_testing::PopupResponder popups;
    // One answer for each print, since success and failure both end in a message.
    popups.Ok().Ok();
    setenv("CALSTATION_PRINT_COMMAND", printer.c_str(), 1);
    ASSERT_EQ(ui_testing::CommitControl(PanelOf(id), TXVIEW_PANEL_PRINT), 0);
    EXPECT_EQ(ReadFileBytes(printed), "printed line\n");
    // The exit code 3 shows up only in the message; the button's callback still returns 0.
    setenv("CALSTATION_PRINT_COMMAND", broken.c_str(), 1);
    ASSERT_EQ(ui_testing::CommitControl(PanelOf(id), TXVIEW_PANEL_PRINT), 0);
    unsetenv("CALSTATION_PRINT_COMMAND");
    // The global would otherwise still name this test's sequence in later tests.
    gTopLevelSeqId = -1;
    ASSERT_EQ(popups.Count(), 2u);
    EXPECT_EQ(popups.Records()[0].title, "Message to User");
    EXPECT_EQ(popups.Records()[0].text, "Printing is successful.");
    EXPECT_EQ(popups.Records()[1].text, "Problem with printing.\nPlease investigate it.");
}

TEST_F(FileViewer, Errors) {
    const std::string path = dir.file("e.rpt");
    WriteFileBytes(path, "x");
    // Counted beforehand, so that a panel left loaded by one of the failing calls shows up as a
    // difference.
    const size_t panels = ui_testing::LoadedPanels().size();
    EXPECT_EQ(Open(""), VIEW_ERR_BAD_ARGUMENT);
    EXPECT_EQ(VIEW_OpenViewBuffer(nullptr, nullptr, nullptr), VIEW_ERR_BAD_ARGUMENT);
    // A panel without a control is refused; the two are given together or not at all.
    const int somePanel = 1;
    EXPECT_EQ(VIEW_OpenViewBuffer(path.c_str(), &somePanel, nullptr), VIEW_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Open(dir.file("missing.rpt")), VIEW_ERR_NO_FILE);
    VIEW_UIR_NAME = dir.file("txrtvwu.uir"); // no panel file there
    EXPECT_EQ(Open(path), VIEW_ERR_LOAD_PANEL);
    EXPECT_EQ(ui_testing::LoadedPanels().size(), panels); // nothing left behind
    EXPECT_EQ(VIEW_GetNumViewBufIds(), 0);
    // No view is open at this point, so 5 is an unknown id.
    EXPECT_EQ(VIEW_RefreshViewBuffer(5, 1), VIEW_ERR_NO_VIEW);
    EXPECT_EQ(VIEW_CloseViewBuffer(5), VIEW_ERR_NO_VIEW);
    EXPECT_EQ(VIEW_GetViewBufId(nullptr), VIEW_ERR_BAD_ARGUMENT);

    ASSERT_EQ(VIEW_CloseViewManager(), 0);
    // The panel file is still missing here, yet the error is the closed manager's: that check
    // comes before the panel is loaded.
    EXPECT_EQ(Open(path), VIEW_ERR_NOT_OPEN);
    EXPECT_EQ(VIEW_GetNumViewBufIds(), VIEW_ERR_NOT_OPEN);
    EXPECT_EQ(VIEW_CloseViewManager(), VIEW_ERR_NOT_OPEN);
    // Opened again so that TearDown finds a manager to close.
    ASSERT_EQ(VIEW_OpenViewManager(), 0);
}

} // namespace
