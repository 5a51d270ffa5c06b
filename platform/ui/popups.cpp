// Popups: message, confirm, prompt, generic and file selection, and the hook that lets
// tests answer them.
#include "ui/ui_internal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

using ui_testing::PopupAnswer;
using ui_testing::PopupKind;

namespace {
// Empty unless SetPopupHandler stores something, and while empty AskOperator never looks for a
// scripted answer. It is one handler for the whole process, not one per panel.
ui_testing::PopupHandler gPopupHandler;
}

namespace ui_testing {

// AskOperator prints this name when a popup goes unanswered. The switch has no default, so
// compilers that warn about unhandled enumerators point here when a kind is added; the final
// return covers a value outside the enumeration.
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
    case PopupKind::Menu:
        return "menu";
    }
    return "unknown";
}

// Returns the replaced handler so that a caller can put it back when done. Passing an empty
// handler brings the real dialogs back. The assignment must follow the move, because a moved-from
// std::function is left in an unspecified state.
PopupHandler SetPopupHandler(PopupHandler handler) {
    PopupHandler previous = std::move(gPopupHandler);
    gPopupHandler = std::move(handler);
    return previous;
}

} // namespace ui_testing

namespace ui_internal {

bool PopupHandlerInstalled() {
    return static_cast<bool>(gPopupHandler);
}

// Climbs from the owner panel's widget to its top-level window, so the popup is modal over the
// window the operator is working in. Without an owner or its window the result is null and the
// dialog opens with no parent.
QWidget *PopupParent() {
    Panel *owner = FindPanel(PopupOwnerPanel());
    return owner && owner->window ? owner->window->window() : nullptr;
}

// The popup functions below pass their dialog code as showDialog, which runs only when no handler
// is installed and the platform can show a window. No dialog is therefore built when a handler
// answers. The call runs before AskOperator returns, so the callers' lambdas can capture their
// locals by reference.
PopupAnswer AskOperator(PopupKind kind, const char *title, const char *text,
                        const std::function<PopupAnswer()> &showDialog) {
    // Null title or text becomes empty here, since a std::string must not be built from a null
    // pointer.
    ui_testing::PopupRecord record{kind, title ? title : "", text ? text : "", PopupOwnerPanel()};
    if (gPopupHandler) {
        // A modal popup lets pending events run while the operator reads it.
        ProcessSystemEvents();
        // Copy: the handler may replace itself while it answers.
        ui_testing::PopupHandler handler = gPopupHandler;
        // The answer is passed on unchecked, so the popup functions must cut its text and test its
        // button number themselves.
        return handler(record);
    }
    // Nobody can press a button on the offscreen platform, so a modal dialog would wait for ever.
    // Ending the process with the popup's text shows at once which answer was missing.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "Unanswered %s popup \"%s\": %s\n", ui_testing::PopupKindName(kind),
                     record.title.c_str(), record.text.c_str());
        // abort() need not flush open streams, so the message is pushed out first.
        std::fflush(stderr);
        std::abort();
    }
    return showDialog();
}

} // namespace ui_internal

using namespace ui_internal;

namespace {

// Measured in the dialog's own font plus a fixed allowance, so the result is an estimate of the
// title bar's need.
int TitleWidth(const QWidget &dialog, const char *title) {
    return QFontMetrics(dialog.font()).horizontalAdvance(Q(title)) + kTitleBarExtra;
}

// A dialog of its own layout, over the active panel and wide enough for its title.
void SetUpDialog(QDialog &dialog, const char *title) {
    dialog.setWindowTitle(Q(title));
    // A minimum, not a fixed width: a longer message can still widen the dialog.
    dialog.setMinimumWidth(TitleWidth(dialog, title));
}

// exec() blocks in a nested event loop and returns the standard button that ended it. The
// temporary box lives until the end of the full expression, so it is destroyed only after exec()
// has returned.
int RunMessageBox(const char *title, const char *message, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton) {
    return MakeMessageBox(title, message, buttons.toInt(), defaultButton)->exec();
}

// "*.obj;*.lib;*.c" -> name filters for the file dialog.
QStringList NameFilters(const char *fileTypeList, bool restrictExtension) {
    QStringList patterns;
    for (const QString &p : Q(fileTypeList).split(';', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            patterns << p.trimmed();
    // The patterns are joined into one filter that matches them all: "*.obj;*.lib" becomes "*.obj
    // *.lib (*.obj *.lib)". Qt reads the patterns from the part in parentheses.
    QStringList filters;
    if (!patterns.isEmpty())
        filters << patterns.join(' ') + " (" + patterns.join(' ') + ")";
    // An empty pattern list gets this entry even when the extension is restricted, so the dialog
    // is never left without a filter.
    if (!restrictExtension || patterns.isEmpty())
        filters << "All files (*)";
    return filters;
}

// Joins folder and file name: "/data" and "a.txt" give "/data/a.txt". A spec with a wildcard is a
// pattern, not a name, so "/data" and "*.txt" give "/data". Without a folder the name stands
// alone, and both empty give an empty result.
QString StartPath(const char *defaultDirectory, const char *defaultFileSpec) {
    QString dir = Q(defaultDirectory);
    QString file = Q(defaultFileSpec);
    if (file.contains('*') || file.contains('?'))
        file.clear();
    if (dir.isEmpty())
        return file;
    return file.isEmpty() ? dir : dir + "/" + file;
}

} // namespace

namespace ui_internal {

// Builds the box without showing it; RunMessageBox does that. The spacer goes into a new row below
// the existing ones and spans all columns, so it forces the width without moving text or buttons.
// The grid takes ownership of it.
std::unique_ptr<QMessageBox> MakeMessageBox(const char *title, const char *message, int buttons,
                                            int defaultButton) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, Q(title), Q(message),
                                             QMessageBox::StandardButtons(buttons), PopupParent());
    // Needs the buttons from the constructor: Qt ignores a default button that the box does not
    // contain.
    box->setDefaultButton(static_cast<QMessageBox::StandardButton>(defaultButton));
    // The message box sizes itself to its text; a row as wide as the title keeps the title whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(TitleWidth(*box, title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

// The file dialog of FileSelectPopup. Save asks before replacing a file; OK takes an
// existing file or a new name; Select and Load take only an existing file.
std::unique_ptr<QFileDialog> MakeFileDialog(const char *defaultDirectory, const char *defaultFileSpec,
                                            const char *fileTypeList, const char *title, int buttonLabel,
                                            int restrictExtension, int allowMakeDirectory) {
    auto dialog = std::make_unique<QFileDialog>(PopupParent(), Q(title));
    // Qt's own dialog, not the platform's, so the options and the button label below apply. Qt
    // wants this option set before the other properties.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    bool save = buttonLabel == VAL_SAVE_BUTTON;
    bool newName = save || buttonLabel == VAL_OK_BUTTON;
    // AcceptSave is what makes Qt ask before a file is replaced. OK stays in open mode, so picking
    // an existing file there raises no question.
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(newName ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // ReadOnly stops more than new folders: Qt also turns off renaming and deleting inside the
    // dialog, so allowMakeDirectory governs these too.
    dialog->setOption(QFileDialog::ReadOnly, !allowMakeDirectory);
    dialog->setNameFilters(NameFilters(fileTypeList, restrictExtension));
    QString start = StartPath(defaultDirectory, defaultFileSpec);
    if (defaultDirectory && *defaultDirectory)
        dialog->setDirectory(Q(defaultDirectory));
    if (!start.isEmpty())
        dialog->selectFile(start);
    // Indexed by buttonLabel itself, so the order must not change: 2 gives "Select". A value
    // outside 0 to 3 keeps Qt's own label.
    static const char *kButtons[] = {"OK", "Save", "Select", "Load"};
    if (buttonLabel >= 0 && buttonLabel <= 3)
        dialog->setLabelText(QFileDialog::Accept, kButtons[buttonLabel]);
    return dialog;
}

} // namespace ui_internal

// Blocks until the message is dismissed. The answer is dropped, so a handler's reply of any kind
// still gives 0.
int MessagePopup(const char *title, const char *message) {
    // Tested before AskOperator, so a handler is not asked either when there is no application.
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    AskOperator(PopupKind::Message, title, message, [&] {
        RunMessageBox(title, message, QMessageBox::Ok, QMessageBox::Ok);
        return PopupAnswer::Ok();
    });
    return 0;
}

int ConfirmPopup(const char *title, const char *message) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    PopupAnswer answer = AskOperator(PopupKind::Confirm, title, message, [&] {
        // Yes is the default, so Enter confirms. Escape and the close box count as No, which Qt
        // takes as the escape button because it is the only one with a refusing role.
        int button = RunMessageBox(title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        return button == QMessageBox::Yes ? PopupAnswer::Yes() : PopupAnswer::No();
    });
    // Only button 1 means yes; any other number a handler answers with is a no.
    return answer.button == 1 ? 1 : 0;
}

// Writes *response only when the prompt is accepted; after an error or a cancel it keeps its old
// content. A maxResponseLength of 0 is allowed and gives an empty response.
int PromptPopup(const char *title, const char *message, std::string *response, int maxResponseLength) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (response == nullptr || maxResponseLength < 0)
        return Fail(UIE_BAD_ARGUMENT, "PromptPopup: no response buffer");
    PopupAnswer answer = AskOperator(PopupKind::Prompt, title, message, [&] {
        QDialog dialog(PopupParent());
        SetUpDialog(dialog, title);
        // Installed on the dialog, the layout makes the dialog parent of each widget added to it.
        // The widgets made with new are thus deleted along with the dialog.
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(Q(message)));
        auto *edit = new QLineEdit;
        edit->setMaxLength(maxResponseLength);
        layout->addWidget(edit);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // The button box only emits signals; without these two connections Ok and Cancel would not
        // end exec().
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return PopupAnswer::Cancel();
        return PopupAnswer::Text(S(edit->text()));
    });
    // An accepted text is cut below as well, because a handler's answer has not passed through the
    // line edit's limit: with maxResponseLength 4, "abcdef" becomes "abcd".
    if (answer.button != 1)
        return UIE_USER_CANCELLED;
    *response = answer.text.substr(0, static_cast<size_t>(maxResponseLength));
    return 0;
}

int PromptPopup(const char *title, const char *message, char *response, int maxResponseLength) {
    // Tested here too, since the string overload sees only the local string and could not notice a
    // null buffer.
    if (response == nullptr || maxResponseLength < 0)
        return Fail(UIE_BAD_ARGUMENT, "PromptPopup: no response buffer");
    std::string answer;
    int rc = PromptPopup(title, message, &answer, maxResponseLength);
    if (rc < 0)
        return rc;
    // The buffer holds maxResponseLength characters and the terminator.
    return CopyOut(answer, response, static_cast<size_t>(maxResponseLength) + 1);
}

// Returns the number of the pressed button, 1 to 3. Closing the popup gives escapeButton if that
// button is shown, else 0. A button's number is its argument position, so labels "A", "" and "C"
// show two buttons numbered 1 and 3.
int GenericMessagePopup(const char *title, const char *message, const char *button1, const char *button2,
                        const char *button3, char *response, int maxResponseLength, int buttonAlignment,
                        int activeControl, int enterButton, int escapeButton) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    const char *labels[3] = {button1, button2, button3};
    int buttonCount = 0;
    for (const char *l : labels)
        buttonCount += l != nullptr && *l != '\0';
    if (buttonCount == 0)
        return Fail(UIE_BAD_ARGUMENT, "GenericMessagePopup: no button");
    // The input line is optional: with maxResponseLength at 0 or below none is shown, and response
    // may be null.
    bool withResponse = maxResponseLength > 0;
    if (withResponse && response == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GenericMessagePopup: no response buffer");
    // The range test must come first, as n may be any number from the caller or a handler and
    // indexes the labels.
    auto isButton = [&](int n) {
        return n >= 1 && n <= 3 && labels[n - 1] != nullptr && *labels[n - 1] != '\0';
    };
    int closedAnswer = isButton(escapeButton) ? escapeButton : 0;
    PopupAnswer answer = AskOperator(PopupKind::Generic, title, message, [&] {
        QDialog dialog(PopupParent());
        SetUpDialog(dialog, title);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(Q(message)));
        QLineEdit *edit = nullptr;
        if (withResponse) {
            edit = new QLineEdit;
            edit->setMaxLength(maxResponseLength);
            layout->addWidget(edit);
        }
        auto *row = new QHBoxLayout;
        // A stretch goes on each side that the buttons are not aligned to, so a value that is
        // neither left nor right gets both and centres the row.
        if (buttonAlignment != VAL_GENERIC_POPUP_BTNS_LEFT)
            row->addStretch();
        // Starts with the answer for a closed popup; only a click replaces it.
        int chosen = closedAnswer;
        for (int n = 1; n <= 3; ++n) {
            if (!isButton(n))
                continue;
            auto *button = new QPushButton(Q(labels[n - 1]));
            // Push buttons in a QDialog are auto-default, so a focused one would take Enter away
            // from enterButton.
            button->setAutoDefault(false);
            button->setDefault(n == enterButton);
            // n is captured by value because the loop goes on changing it; dialog and chosen
            // outlive the clicks, which come during exec() below.
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, n] {
                chosen = n;
                dialog.accept();
            });
            row->addWidget(button);
            if (activeControl == n)
                button->setFocus();
        }
        if (buttonAlignment != VAL_GENERIC_POPUP_BTNS_RIGHT)
            row->addStretch();
        // Adding the row to the installed layout makes the dialog parent of its buttons, so they
        // are freed with it.
        layout->addLayout(row);
        if (edit && activeControl == VAL_GENERIC_POPUP_INPUT_STRING)
            edit->setFocus();
        dialog.exec(); // Escape or the close box leave `chosen` at the escape button
        // The typed text goes back whichever button ended the popup, the escape answer included.
        return PopupAnswer::Button(chosen, edit ? S(edit->text()) : std::string());
    });
    // A handler may name a button that is not shown; that counts as closing. With two labels and
    // escapeButton 2, an answer of 3 gives 2.
    int button = isButton(answer.button) ? answer.button : closedAnswer;
    if (withResponse) {
        std::string text = answer.text.substr(0, static_cast<size_t>(maxResponseLength));
        // Filled for every button, so the buffer must hold maxResponseLength + 1 characters.
        CopyOut(text, response, static_cast<size_t>(maxResponseLength) + 1);
    }
    return button;
}

int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec, const char *fileTypeList,
                    const char *title, int buttonLabel, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string *path) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (path == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "FileSelectPopup: no path buffer");
    (void)restrictDirectory; // the operator may always browse; the start folder is given
    // This popup has no message, so the handler gets the folder, file and types as three lines.
    // Null arguments turn into empty text, as appending a null pointer to a string is undefined.
    std::string text = std::string("folder: ") + (defaultDirectory ? defaultDirectory : "") +
                       "\nfile: " + (defaultFileSpec ? defaultFileSpec : "") +
                       "\ntypes: " + (fileTypeList ? fileTypeList : "");
    PopupAnswer answer = AskOperator(PopupKind::FileSelect, title, text.c_str(), [&] {
        std::unique_ptr<QFileDialog> made =
            MakeFileDialog(defaultDirectory, defaultFileSpec, fileTypeList, title, buttonLabel,
                           restrictExtension, allowMakeDirectory);
        QFileDialog &dialog = *made;
        // When cancelling is not allowed, the same dialog is shown again until a file is accepted.
        while (dialog.exec() != QDialog::Accepted)
            if (allowCancel)
                return PopupAnswer::Cancel();
        return PopupAnswer::File(S(dialog.selectedFiles().value(0)));
    });
    // An accepted dialog with no file gives an empty text, which counts as nothing chosen. *path
    // is left as it was.
    if (answer.button != 1 || answer.text.empty())
        return VAL_NO_FILE_SELECTED;
    *path = answer.text;
    // Looked up on disk, not taken from the dialog, so a handler's path is judged in the same way.
    return QFileInfo::exists(QString::fromStdString(answer.text)) ? VAL_EXISTING_FILE_SELECTED
                                                                  : VAL_NEW_FILE_SELECTED;
}

int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec, const char *fileTypeList,
                    const char *title, int buttonLabel, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, char *path, size_t pathSize) {
    if (path == nullptr || pathSize == 0)
        return Fail(UIE_BAD_ARGUMENT, "FileSelectPopup: no path buffer");
    std::string chosen;
    int rc = FileSelectPopup(defaultDirectory, defaultFileSpec, fileTypeList, title, buttonLabel,
                             restrictDirectory, restrictExtension, allowCancel, allowMakeDirectory, &chosen);
    // Covers errors and an empty choice in one test, which relies on their codes being at most 0.
    // The buffer is not touched then.
    if (rc <= 0)
        return rc;
    // The equal case fails too, because the terminator needs a place: a path of 10 characters
    // needs a pathSize of 11. A shortened path could name another file, so it is refused and not
    // cut.
    if (chosen.size() >= pathSize)
        return Fail(UIE_BAD_VALUE, "FileSelectPopup: the chosen path is longer than the buffer");
    CopyOut(chosen, path, pathSize);
    return rc;
}

int MultiFileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec, const char *fileTypeList,
                         const char *title, int restrictDirectory, int restrictExtension, int allowCancel,
                         int allowMakeDirectory, std::vector<std::string> *paths) {
    if (!HaveApplication())
        return UIE_NOT_INITIALIZED;
    if (paths == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "MultiFileSelectPopup: no list");
    (void)restrictDirectory;
    (void)allowMakeDirectory;
    // Same form and same PopupKind as the single file popup, so a handler cannot tell the two
    // apart by the kind.
    std::string text = std::string("folder: ") + (defaultDirectory ? defaultDirectory : "") +
                       "\nfile: " + (defaultFileSpec ? defaultFileSpec : "") +
                       "\ntypes: " + (fileTypeList ? fileTypeList : "");
    PopupAnswer answer = AskOperator(PopupKind::FileSelect, title, text.c_str(), [&] {
        QFileDialog dialog(PopupParent(), Q(title));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Only existing files can be picked, so the result is never VAL_NEW_FILE_SELECTED.
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilters(NameFilters(fileTypeList, restrictExtension));
        if (defaultDirectory && *defaultDirectory)
            dialog.setDirectory(Q(defaultDirectory));
        while (dialog.exec() != QDialog::Accepted)
            if (allowCancel)
                return PopupAnswer::Cancel();
        // PopupAnswer carries one text, so the paths travel joined by line breaks and are split
        // again below. A handler names several files in the same form.
        return PopupAnswer::File(S(dialog.selectedFiles().join('\n')));
    });
    // Cleared after a cancel as well, so paths from an earlier call do not survive. The error
    // returns above leave the list alone.
    paths->clear();
    if (answer.button != 1)
        return VAL_NO_FILE_SELECTED;
    for (const QString &p : QString::fromStdString(answer.text).split('\n', Qt::SkipEmptyParts))
        paths->push_back(S(p));
    return paths->empty() ? VAL_NO_FILE_SELECTED : VAL_EXISTING_FILE_SELECTED;
}
