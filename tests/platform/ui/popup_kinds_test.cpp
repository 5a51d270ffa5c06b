// Prompt, generic and file-selection popups answered by the responder.
#include "sample_panel.h"
#include "ui/ui_internal.h"
#include "ui/ui_testing.h"
#include "ui/userint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using ui_testing::PopupAnswer;
using ui_testing::PopupKind;
using ui_testing::PopupResponder;

// The responder hands out its scripted answers in order, one for each popup: the text goes to the
// first prompt and the cancel to the second.
TEST(PopupKinds, PromptGivesTheAnswerCutToItsLengthOrCancelled) {
    PopupResponder responder;
    responder.Text("1234567890123").Cancel();
    // Ten bytes hold the nine characters allowed by the last argument and the terminator. The
    // thirteen typed characters are cut to "123456789".
    char serial[10] = "old";
    EXPECT_EQ(PromptPopup("Serial Number Entry", "Omit the M.", serial, 9), 0);
    EXPECT_STREQ(serial, "123456789");
    EXPECT_EQ(PromptPopup("Serial Number Entry", "Again", serial, 9), UIE_USER_CANCELLED);
    EXPECT_STREQ(serial, "123456789"); // unchanged
    EXPECT_EQ(responder.Records()[0].kind, PopupKind::Prompt);
}

// The result is the number of the chosen button, counted from 1. Closing the popup counts as the
// button named in the last argument.
TEST(PopupKinds, GenericPopupReturnsTheButtonOrTheEscapeButton) {
    PopupResponder responder;
    responder.Button(2).Cancel().Button(3, "typed");
    EXPECT_EQ(GenericMessagePopup("Fixing Paths", "The file a.obj cannot be found", "Keep old\ndirectory",
                                  "Use new\ndirectory", "Browse\nfor file", nullptr, 0,
                                  VAL_GENERIC_POPUP_BTNS_CENTER, VAL_GENERIC_POPUP_BTN1,
                                  VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN1),
              2);
    EXPECT_EQ(GenericMessagePopup("Save Sequence", "Do you want to save it?", "Yes", "No", "Cancel", nullptr,
                                  0, 0, VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN1,
                                  VAL_GENERIC_POPUP_BTN3),
              3); // closed: the Escape button
    // The limit of 3 leaves the fourth byte for the terminator, so "typed" comes back as "typ"
    // along with button 3.
    char response[4] = "";
    EXPECT_EQ(
        GenericMessagePopup("t", "m", "A", "B", "C", response, 3, 0, VAL_GENERIC_POPUP_INPUT_STRING, 1, 0),
        3);
    EXPECT_STREQ(response, "typ");
    // Without a first button there is nothing to press, so the call is refused. The script has no
    // answer left by now, so a popup that did open would fail the test.
    EXPECT_EQ(GenericMessagePopup("t", "m", nullptr, "", nullptr, nullptr, 0, 0, 0, 0, 0), UIE_BAD_ARGUMENT);
}

TEST(PopupKinds, FileSelectionTellsExistingFromNewAndKeepsThePathOnCancel) {
    QTemporaryDir dir;
    QString existing = dir.filePath("seq.squ");
    // Creating this file is what makes the first choice an existing one. The path new.rpt is never
    // created, so choosing it gives the other status.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    PopupResponder responder;
    responder.File(existing.toStdString()).File(dir.filePath("new.rpt").toStdString()).Cancel();
    char path[260] = "unchanged";
    EXPECT_EQ(FileSelectPopup("", "*.squ", "*.squ", "Load Test Sequence", VAL_LOAD_BUTTON, 0, 1, 1, 0, path),
              VAL_EXISTING_FILE_SELECTED);
    EXPECT_EQ(std::string(path), existing.toStdString());
    EXPECT_NE(responder.Last().text.find("types: *.squ"), std::string::npos);
    std::string chosen;
    EXPECT_EQ(FileSelectPopup("", "x.rpt", "*.rpt", "Save Test Report", VAL_SAVE_BUTTON, 0, 1, 1, 1, &chosen),
              VAL_NEW_FILE_SELECTED);
    EXPECT_EQ(chosen, dir.filePath("new.rpt").toStdString());
    EXPECT_EQ(FileSelectPopup("", "", "*.*", "Select File", VAL_SELECT_BUTTON, 0, 0, 1, 0, path),
              VAL_NO_FILE_SELECTED);
    EXPECT_EQ(std::string(path), existing.toStdString());
    // A path that doesn't fit is refused, unlike the prompt's text, which is cut. A shortened path
    // would name a different file.
    char tiny[4];
    responder.File(existing.toStdString());
    EXPECT_EQ(FileSelectPopup("", "", "*.*", "Select File", VAL_SELECT_BUTTON, 0, 0, 1, 0, tiny),
              UIE_BAD_VALUE);
}

// The real dialog behind the popup: OK and Save take a name that does not exist yet (a new
// report file), Select and Load only an existing file.
TEST(PopupKinds, FileDialogTakesANewNameWithOkAndSave) {
    QTemporaryDir dir;
    QString fresh = dir.filePath("new.rpt");
    for (int button : {VAL_OK_BUTTON, VAL_SAVE_BUTTON}) {
        auto dialog = ui_internal::MakeFileDialog(dir.path().toUtf8().constData(), "*.rpt", "*.rpt;",
                                                  "Select Report File", button, 0, 0);
        dialog->selectFile(fresh);
        // exec blocks, so accept is queued to run inside its event loop. QFileDialog makes accept
        // protected; calling it through QDialog is allowed and, being virtual, still runs the file
        // dialog's own checks. The dialog is also the timer's context, so its destruction cancels
        // a pending call.
        QTimer::singleShot(0, dialog.get(), [&dialog] { static_cast<QDialog *>(dialog.get())->accept(); });
        // A refusal ("File not found") keeps the dialog open: give up after a while.
        QTimer::singleShot(3000, dialog.get(), [&dialog] {
            // A refusal box runs its own event loop on top of the dialog's, so it must be closed
            // before rejecting the dialog can end exec.
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->inherits("QMessageBox"))
                    window->close();
            dialog->reject();
        });
        ASSERT_EQ(dialog->exec(), QDialog::Accepted) << "button " << button;
        EXPECT_EQ(dialog->selectedFiles().value(0), fresh);
    }
    // Here the mode is read without running the dialog: ExistingFile is what makes Qt refuse names
    // that don't exist.
    for (int button : {VAL_SELECT_BUTTON, VAL_LOAD_BUTTON})
        EXPECT_EQ(
            ui_internal::MakeFileDialog("", "*.obj", "*.obj", "Select Object File", button, 0, 0)->fileMode(),
            QFileDialog::ExistingFile);
}

TEST(PopupKinds, MultipleFileSelectionListsEveryChosenFile) {
    PopupResponder responder;
    // One answer carries several paths, separated by newlines, and comes back as one vector entry
    // for each.
    responder.File("/tmp/a.rpt\n/tmp/b.squ").Cancel();
    std::vector<std::string> files;
    EXPECT_EQ(
        MultiFileSelectPopup("", "*.rpt", "*.rpt;*.squ;*.txt", "Add Files to Print List", 0, 0, 1, 0, &files),
        VAL_EXISTING_FILE_SELECTED);
    EXPECT_EQ(files, (std::vector<std::string>{"/tmp/a.rpt", "/tmp/b.squ"}));
    EXPECT_EQ(MultiFileSelectPopup("", "*.rpt", "*.rpt", "Add", 0, 0, 1, 0, &files), VAL_NO_FILE_SELECTED);
    // Cancelling empties the vector, whereas the single-file popup leaves its path as it was.
    // Callers must not expect the earlier selection to survive.
    EXPECT_TRUE(files.empty());
}

TEST(PopupKinds, WaitCursorStateIsRemembered) {
    int before = SetWaitCursor(1);
    EXPECT_EQ(GetWaitCursorState(), 1);
    // SetWaitCursor returns the state it replaces. That lets a caller put back what it found, as
    // done here with before.
    EXPECT_EQ(SetWaitCursor(before), 1);
    EXPECT_EQ(GetWaitCursorState(), before);
}

// Popups open over the panel the operator works in (under a window manager they would otherwise
// open behind it), and a message box is wide enough for its title beside the title bar's buttons.
using PopupParent = sample::SamplePanelTest;

TEST_F(PopupParent, PopupsOpenOverTheActivePanelAndShowTheirWholeTitle) {
    // This is the top-level window around the control, which the boxes built below must have as
    // their parent.
    QWidget *window = ui_testing::CtrlWidget(panel, sample::kName)->window();
    PopupResponder responder;
    responder.Ok();
    MessagePopup("Open Sequence Warning", "x");
    EXPECT_EQ(responder.Last().parentPanel, panel);

    const int ask = LoadPanel(0, sample::SampleFile().c_str(), sample::kAskPanel);
    ASSERT_EQ(InstallPopup(ask), 0);
    EXPECT_EQ(ui_internal::PopupOwnerPanel(), ask) << "a popup over a popup belongs to the topmost";
    RemovePopup(0);
    DiscardPanel(ask);

    // The box is built directly, past the responder, so that its real parent and size can be
    // inspected. It is shown but not executed, so nothing blocks.
    auto box = ui_internal::MakeMessageBox("Open Sequence Warning", "x", QMessageBox::Ok, QMessageBox::Ok);
    EXPECT_EQ(box->parentWidget(), window);
    box->show();
    // The layout settles once the box is shown and events have run, so the width is measured after
    // this.
    QCoreApplication::processEvents();
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("Open Sequence Warning") + 120);
    box->hide();
    auto dialog = ui_internal::MakeFileDialog("", "*.squ", "*.squ", "Open Sequence", VAL_LOAD_BUTTON, 0, 0);
    EXPECT_EQ(dialog->parentWidget(), window);
}
