// Test main for suites that need a QApplication (offscreen unless told otherwise).
#include <QApplication>
#include <gtest/gtest.h>

// Sanitizer builds report only what lies in our code: the uninstrumented Qt
// libraries synchronise their own thread pool (image conversion and scaling) in
// ways ThreadSanitizer cannot see, and the libraries of the X11 platform keep
// some allocations until the process ends.
extern "C" const char* __tsan_default_suppressions() { return "race:libQt6Core.so\nrace:libQt6Gui.so\n"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
