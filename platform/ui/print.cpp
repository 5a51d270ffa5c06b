// Printing text files: the text laid out with the print settings, written to a file or
// handed to the station's print command.
#include "ui/ui_internal.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <cstdlib>

namespace {

struct PrintSettings {
    std::string fontName = "Monospace";
    int tabInterval = 8;
    bool wrapLines = true;
};
// Shared by the whole process: a changed attribute holds for every later PrintTextFile call.
PrintSettings gPrint;

constexpr int kPrintColumns = 80;

// Tabs expanded, long lines wrapped when asked.
std::string Layout(const std::string &text) {
    // column counts the characters since the last line break in the output, whether that break
    // came from the text or from wrapping.
    std::string out;
    int column = 0;
    for (char ch : text) {
        // Dropping these turns "\r\n" line ends into "\n".
        if (ch == '\r')
            continue;
        if (ch == '\n') {
            out += '\n';
            column = 0;
            continue;
        }
        if (ch == '\t') {
            // Fills up to the next tab stop: at column 10 with interval 8 this is 8 - 2 = 6
            // spaces, reaching column 16. SetPrintAttribute keeps the interval at 1 or more, so
            // the remainder never divides by zero.
            int spaces = gPrint.tabInterval - column % gPrint.tabInterval;
            // A tab that would pass column 80 becomes the line break itself, and the new line
            // starts without its spaces.
            if (gPrint.wrapLines && column + spaces > kPrintColumns) {
                out += '\n';
                column = 0;
                continue;
            }
            out.append(static_cast<size_t>(spaces), ' ');
            column += spaces;
            continue;
        }
        // Breaks before the 81st character, not after the 80th, so a line of exactly 80 with its
        // own line break is not followed by an empty one.
        if (gPrint.wrapLines && column == kPrintColumns) {
            out += '\n';
            column = 0;
        }
        out += ch;
        ++column;
    }
    return out;
}

} // namespace

int SetPrintAttribute(int attribute, int value) {
    switch (attribute) {
    case ATTR_PRINT_TAB_INTERVAL:
        if (value < 1 || value > 80)
            return ui_internal::Fail(UIE_BAD_VALUE, "print tab interval must be 1 to 80");
        gPrint.tabInterval = value;
        return 0;
    case ATTR_PRINT_WRAP_LINES:
        gPrint.wrapLines = value != 0;
        return 0;
    case ATTR_PRINT_FONT_NAME:
        return ui_internal::Fail(UIE_BAD_VALUE_TYPE, "the print font is a text");
    default:
        return ui_internal::Fail(UIE_BAD_ATTRIBUTE, "unknown print attribute " + std::to_string(attribute));
    }
}

int SetPrintAttribute(int attribute, const char *value) {
    // A known attribute of the other type and an unknown attribute get different error codes.
    if (attribute != ATTR_PRINT_FONT_NAME)
        return ui_internal::Fail(attribute == ATTR_PRINT_TAB_INTERVAL || attribute == ATTR_PRINT_WRAP_LINES
                                     ? UIE_BAD_VALUE_TYPE
                                     : UIE_BAD_ATTRIBUTE,
                                 "print attribute " + std::to_string(attribute) + " does not take a text");
    if (value == nullptr)
        return ui_internal::Fail(UIE_BAD_ARGUMENT, "null print font name");
    gPrint.fontName = value; // kept for printers that take a font; plain text output has none
    return 0;
}

int PrintTextFile(const char *fileName, const char *outputFileName) {
    if (fileName == nullptr || *fileName == '\0')
        return ui_internal::Fail(UIE_BAD_ARGUMENT, "PrintTextFile: no file name");
    QFile in(QString::fromUtf8(fileName));
    if (!in.open(QIODevice::ReadOnly))
        return ui_internal::Fail(UIE_FILE_NOT_FOUND, std::string(fileName) + ": cannot be read for printing");
    std::string text = Layout(in.readAll().toStdString());
    if (outputFileName != nullptr && *outputFileName != '\0') {
        QFile out(QString::fromUtf8(outputFileName));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
            return ui_internal::Fail(UIE_PRINT_FAILED, std::string(outputFileName) + ": cannot be written");
        return 0;
    }
    // The laid-out text goes to the print command as a file argument (no shell involved).
    QTemporaryFile formatted;
    if (!formatted.open() ||
        formatted.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        return ui_internal::Fail(UIE_PRINT_FAILED, "cannot write the text to print");
    // The print command opens the file by name, so buffered bytes must be written out first.
    formatted.flush();
    // The whole value is taken as the program's name, so options in it are not split off. Unset or
    // empty means "lp".
    const char *command = std::getenv("CALSTATION_PRINT_COMMAND");
    QString program = QString::fromUtf8(command && *command ? command : "lp");
    // execute() waits for the command to end. That matters because the temporary file is deleted
    // when this function returns.
    int rc = QProcess::execute(program, {formatted.fileName()});
    // Qt gives a negative result when the program cannot start or crashes, so that fails here
    // along with a nonzero exit code.
    if (rc != 0)
        return ui_internal::Fail(UIE_PRINT_FAILED, "print command \"" + program.toStdString() +
                                                       "\" failed (" + std::to_string(rc) + ")");
    return 0;
}
