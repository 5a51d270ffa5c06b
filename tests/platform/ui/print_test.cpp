// Printing a text file to a file and through the print command.
#include "ui/userint.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

std::string ReadAll(const QString &path) {
    QFile f(path);
    // gtest's ASSERT macros need a function returning void, so helpers that return a value use
    // EXPECT and carry on.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

// The file is closed when f goes out of scope, so the text is on disk before the caller hands the
// path to PrintTextFile.
QString Write(const QTemporaryDir &dir, const char *name, const std::string &text) {
    QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

} // namespace

TEST(Printing, TextIsLaidOutWithTheTabIntervalAndWrapped) {
    QTemporaryDir dir;
    // "Step" takes 4 columns, so the tab fills 11 spaces up to column 15. The CRLF comes out as a
    // plain newline, and the 85 characters wrap into 80 and 5.
    QString in = Write(dir, "report.rpt", "Step\tResult\r\n" + std::string(85, 'x') + "\n");
    QString out = dir.filePath("printed.txt");
    ASSERT_EQ(SetPrintAttributeEx(ATTR_PRINT_FONT_NAME, "NISystemMetaFont"), 0);
    ASSERT_EQ(SetPrintAttributeEx(ATTR_PRINT_TAB_INTERVAL, 15), 0);
    ASSERT_EQ(SetPrintAttributeEx(ATTR_PRINT_WRAP_LINES, 1), 0);
    ASSERT_EQ(PrintTextFile(in.toUtf8().constData(), out.toUtf8().constData()), 0);
    EXPECT_EQ(ReadAll(out),
              "Step           Result\n" + std::string(80, 'x') + "\n" + std::string(5, 'x') + "\n");
    EXPECT_EQ(SetPrintAttribute(ATTR_PRINT_TAB_INTERVAL, "x"), UIE_BAD_VALUE_TYPE);
    EXPECT_EQ(SetPrintAttribute(ATTR_PRINT_TAB_INTERVAL, 0), UIE_BAD_VALUE);
    EXPECT_EQ(SetPrintAttribute(4711, 1), UIE_BAD_ATTRIBUTE);
    // Print attributes outlive the test, so the interval is set again for whatever prints next.
    SetPrintAttribute(ATTR_PRINT_TAB_INTERVAL, 8);
}

TEST(Printing, PrintCommandGetsTheFileAndItsFailureIsReported) {
    QTemporaryDir dir;
    QString in = Write(dir, "report.rpt", "PASS\n");
    // The standard commands true and false do nothing but exit with success or failure, so they
    // show how the command's exit status becomes the result without a printer.
    setenv("CALSTATION_PRINT_COMMAND", "true", 1);
    EXPECT_EQ(PrintTextFile(in.toUtf8().constData(), nullptr), 0);
    setenv("CALSTATION_PRINT_COMMAND", "false", 1);
    EXPECT_EQ(PrintTextFile(in.toUtf8().constData(), ""), UIE_PRINT_FAILED);
    unsetenv("CALSTATION_PRINT_COMMAND");
    EXPECT_EQ(PrintTextFile(dir.filePath("missing.rpt").toUtf8().constData(), nullptr), UIE_FILE_NOT_FOUND);
}
