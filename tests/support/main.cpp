// Shared main of every test executable: one QApplication on the offscreen
// platform (set by CTest), created before any test so widgets can be built.
#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Qt adopts the user's locale; the station always parses and prints numbers in C.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
