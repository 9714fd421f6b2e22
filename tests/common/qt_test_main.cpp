// Shared main of the test executables: one QApplication for the whole run, so that tests
// can create widgets, pictures and timers.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
