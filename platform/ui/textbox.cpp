// Text boxes: their text as numbered lines.
#include "ui/ui_internal.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

using namespace ui_internal;

namespace {

// Edits and reads a text box by line number, counting from 0, without keeping any line list
// between calls. Each public function first resolves panel and control to a QPlainTextEdit and
// returns the recorded failure status if that fails. The line edits then split the box's whole
// text at newlines, change the list and write the joined text back, so the widget's own text is
// the single source of truth.
QPlainTextEdit *BoxOrFail(int panel, int control, int *status) {
    Control *c = ControlOrFail(panel, control, status);
    if (c == nullptr)
        return nullptr;
    // The cast gives null for another widget class, and also when the QPointer has been cleared
    // because the widget was destroyed.
    auto *box = qobject_cast<QPlainTextEdit *>(c->input);
    if (box == nullptr)
        *status = Fail(UIE_NOT_LIST_CONTROL, "panel " + std::to_string(panel) + ", control " +
                                                 std::to_string(control) + " is not a text box");
    return box;
}

// Lines as the operator sees them; an empty box has no lines.
QStringList Lines(const QPlainTextEdit *box) {
    QString text = box->toPlainText();
    // Splitting an empty string would give one empty line, so the count would be 1 instead of 0.
    if (text.isEmpty())
        return {};
    return text.split('\n');
}

// Replaces the entire text, which also resets the cursor and the undo history. The box's signals
// stay blocked until return, so listeners on the box get no textChanged for a program edit.
void SetLines(QPlainTextEdit *box, const QStringList &lines) {
    QSignalBlocker block(box);
    box->setPlainText(lines.join('\n'));
}

int BadLine(int panel, int control, int index, qsizetype count) {
    return Fail(UIE_INDEX_OUT_OF_RANGE, "panel " + std::to_string(panel) + ", control " +
                                            std::to_string(control) + ": no line " + std::to_string(index) +
                                            " (" + std::to_string(count) + " lines)");
}

} // namespace

int InsertTextBoxLine(int panel, int control, int index, const char *text) {
    int status = 0;
    QPlainTextEdit *box = BoxOrFail(panel, control, &status);
    if (box == nullptr)
        return status;
    if (text == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "InsertTextBoxLine: null text");
    QStringList lines = Lines(box);
    // -1 means append and must be resolved before the range check: with 3 lines it becomes 3,
    // which the check accepts as the position after the last line.
    if (index == -1)
        index = static_cast<int>(lines.size());
    if (index < 0 || index > lines.size())
        return BadLine(panel, control, index, lines.size());
    // A newline inside the text is not escaped, so "a\nb" counts as two lines on the next read.
    lines.insert(index, QString::fromUtf8(text));
    SetLines(box, lines);
    return 0;
}

int ReplaceTextBoxLine(int panel, int control, int index, const char *text) {
    int status = 0;
    QPlainTextEdit *box = BoxOrFail(panel, control, &status);
    if (box == nullptr)
        return status;
    if (text == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "ReplaceTextBoxLine: null text");
    QStringList lines = Lines(box);
    // The index just past the end is accepted and appends: with 2 lines, 2 adds a third and 3
    // fails.
    if (index < 0 || index > lines.size())
        return BadLine(panel, control, index, lines.size());
    if (index == lines.size())
        lines.append(QString::fromUtf8(text));
    else
        lines[index] = QString::fromUtf8(text);
    SetLines(box, lines);
    return 0;
}

int DeleteTextBoxLine(int panel, int control, int index) {
    int status = 0;
    QPlainTextEdit *box = BoxOrFail(panel, control, &status);
    if (box == nullptr)
        return status;
    QStringList lines = Lines(box);
    if (index < 0 || index >= lines.size())
        return BadLine(panel, control, index, lines.size());
    lines.removeAt(index);
    SetLines(box, lines);
    return 0;
}

int GetNumTextBoxLines(int panel, int control, int *count) {
    int status = 0;
    QPlainTextEdit *box = BoxOrFail(panel, control, &status);
    if (box == nullptr)
        return status;
    if (count == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetNumTextBoxLines: null count");
    *count = static_cast<int>(Lines(box).size());
    return 0;
}

int GetTextBoxLine(int panel, int control, int index, std::string *text) {
    int status = 0;
    QPlainTextEdit *box = BoxOrFail(panel, control, &status);
    if (box == nullptr)
        return status;
    if (text == nullptr)
        return Fail(UIE_BAD_ARGUMENT, "GetTextBoxLine: null text");
    QStringList lines = Lines(box);
    if (index < 0 || index >= lines.size())
        return BadLine(panel, control, index, lines.size());
    *text = S(lines[index]);
    return 0;
}

int GetTextBoxLine(int panel, int control, int index, char *buffer, size_t bufferSize) {
    std::string line;
    int rc = GetTextBoxLine(panel, control, index, &line);
    // Only a failure skips the copy; otherwise the caller gets CopyOut's result.
    return rc < 0 ? rc : CopyOut(line, buffer, bufferSize);
}

int GetTextBoxLineLength(int panel, int control, int index, int *length) {
    std::string line;
    int rc = GetTextBoxLine(panel, control, index, &line);
    // A null length is accepted, leaving just the check that the line exists. The size counts
    // chars of the converted std::string, without a terminator.
    if (rc == 0 && length != nullptr)
        *length = static_cast<int>(line.size());
    return rc;
}

int ResetTextBox(int panel, int control, const char *text) {
    int status = 0;
    QPlainTextEdit *box = BoxOrFail(panel, control, &status);
    if (box == nullptr)
        return status;
    QSignalBlocker block(box);
    box->setPlainText(Q(text));
    return 0;
}
