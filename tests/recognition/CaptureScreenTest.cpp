// Screen capture on a real X screen (run under xvfb-run): a symbol shown in a
// window is dragged over and recognised into the main window's content box.

#include "CaptureSupport.h"
#include "MainWindow.h"
#include "Paths.h"
#include "RecognitionFixture.h"
#include "Recognizer.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// Registered with GoogleTest during static initialisation, so it is set up before any test in this
// binary runs; later tests read its runDir().
const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

} // namespace

TEST(CaptureScreen, ADraggedRegionIsRecognisedIntoTheMainWindow) {
    if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    // Moved right of x 600, so the main window stays clear of the symbol's window at 100..400 and
    // of the dragged region.
    window.move(600, 0);
    window.show();
    // The returned label must stay alive until the drag is over, because dropping it would close
    // the symbol's window before the screen is frozen.
    const auto shown = showSymbol("SCREEN CAPTURE", QPoint(100, 100));

    // Both drag directions are tried. Each spans 90..410 and holds the 300 x 300 symbol at 100,100
    // with a 10 pixel margin on every side.
    for (auto [press, release] : {std::pair{QPoint(90, 90), QPoint(410, 410)}, std::pair{QPoint(410, 410), QPoint(90, 90)}}) {
        // Cleared on each pass, so the check below can only pass on text that this pass's capture
        // recognised.
        window.setContent("");
        auto* capture = new CaptureWindow(dialogs);
        QObject::connect(capture, &CaptureWindow::recognised, &window, &MainWindow::showRecognised);
        // The screen is frozen before any drag, and the drag runs over that frozen picture. The
        // first check after settling shows that the frozen picture is not empty.
        ASSERT_TRUE(capture->freeze());
        settle();
        EXPECT_FALSE(capture->frozen().isNull());
        dragOver(capture, press, release);
        EXPECT_EQ(window.content(), "SCREEN CAPTURE");
        // No picture named bmp001.jpg may be left in the run directory after a capture.
        EXPECT_FALSE(QFile::exists(LibrariesEnvironment::runDir() + "/bmp001.jpg"));
    }
    // The scripted dialogs must have shown no message across both passes.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A click without a drag reads nothing: it says so, and no text is handed on
// as if it had been read.
TEST(CaptureScreen, AClickWithoutADragSaysThatNoRegionWasChosen) {
    if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    QString text, failure;
    auto* capture = new CaptureWindow(dialogs);
    QObject::connect(capture, &CaptureWindow::recognised, [&](const QString& t) { text = t; });
    QObject::connect(capture, &CaptureWindow::failed, [&](const QString& m) { failure = m; });
    ASSERT_TRUE(capture->freeze());
    // Press and release at one point select a region with no size, so nothing is read.
    capture->pressAt(QPoint(50, 50));
    capture->releaseAt(QPoint(50, 50));
    settle();
    EXPECT_TRUE(text.isEmpty());
    // The failure text is printed when the check fails, so a different message shows up in the
    // test output.
    EXPECT_TRUE(failure.startsWith("未选取区域")) << failure.toStdString();
}

TEST(CaptureScreen, TheMainWindowHidesAndComesBack) {
    if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    settle();
    // Starting a capture hides the main window; openCapture then polls every 50 ms, for up to 3 s,
    // for a visible capture window.
    window.startCapture();
    EXPECT_FALSE(window.isVisible());
    CaptureWindow* capture = openCapture();
    ASSERT_NE(capture, nullptr);
    // A 5 x 5 region in the corner, where no symbol is shown. Only the main window's return is
    // checked, whatever the recognition gives.
    capture->pressAt(QPoint(0, 0));
    capture->releaseAt(QPoint(5, 5));
    settle();
    EXPECT_TRUE(window.isVisible());
}

// Through the main window: a region without a symbol, or no region at all,
// leaves the content box and the canvas as they were; the status line says why.
TEST(CaptureScreen, AFailedCaptureLeavesTheMainWindowsWork) {
    if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.move(600, 0);
    window.show();
    window.setContent("MINE");
    window.generateSymbol();
    // A deep copy of the canvas, so a later change to the window's canvas cannot alter what it is
    // compared with.
    const QImage canvas = window.canvas().copy();
    struct Case {
        QPoint press, release;
        const char* message;
    } cases[] = {{{50, 50}, {50, 50}, "未选取区域"}, {{10, 10}, {60, 60}, "未找到 QR 代码符号。"}};
    for (const Case& c : cases) {
        window.startCapture();
        CaptureWindow* capture = openCapture();
        ASSERT_NE(capture, nullptr);
        capture->pressAt(c.press);
        capture->releaseAt(c.release);
        settle();
        EXPECT_EQ(window.content(), "MINE") << c.message;
        EXPECT_TRUE(window.statusText().startsWith(c.message)) << window.statusText().toStdString();
        EXPECT_EQ(window.canvas(), canvas) << c.message;
    }
}

TEST(CaptureScreen, ARunDirectoryNothingCanBeWrittenToDoesNotMatter) {
    if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    const auto shown = showSymbol("READ ONLY FOLDER", QPoint(100, 100));
    recognizeFile(LibrariesEnvironment::runDir() + "/none.png").text; // the decoder is loaded from there first
    // Kept so that the real run directory can be restored after the capture.
    const std::string runDir = files::runDirectory();
    files::setRunDirectoryForTests("/proc/qrtool-run"); // not even root can write there
    QString text;
    auto* capture = new CaptureWindow(dialogs);
    QObject::connect(capture, &CaptureWindow::recognised, [&](const QString& t) { text = t; });
    ASSERT_TRUE(capture->freeze());
    settle();
    capture->pressAt(QPoint(90, 90));
    // The same pause between press and release that dragOver makes.
    settle(120);
    capture->releaseAt(QPoint(410, 410));
    settle();
    // Restored before the checks, so the tests that follow see the real directory again.
    files::setRunDirectoryForTests(runDir);
    EXPECT_EQ(text, "READ ONLY FOLDER");
    EXPECT_TRUE(QDir(QString::fromStdString(paths::privateTemporaryFolder())).isEmpty()); // the region's picture is gone again
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(CaptureScreen, EscapeTheRightButtonOrClosingCancels) {
    if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    struct Case {
        const char* how;
        // Each way of cancelling is run against the same main window, one after another.
        std::function<void(CaptureWindow*)> act;
    } cases[] = {
        {"Escape", [](CaptureWindow* c) { QTest::keyClick(c, Qt::Key_Escape); }},
        {"the right button", [](CaptureWindow* c) { QTest::mousePress(c, Qt::RightButton, {}, QPoint(20, 20)); }},
        {"the right button while dragging",
         [](CaptureWindow* c) {
             // A left press starts a drag first, so the right button cancels a drag in progress.
             c->pressAt(QPoint(10, 10));
             settle(120);
             QTest::mousePress(c, Qt::RightButton, {}, QPoint(20, 20));
         }},
        // What the window manager's close button or Alt+F4 delivers.
        {"closed by the window manager", [](CaptureWindow* c) { c->windowHandle()->close(); }},
    };
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Reset on each pass: a cancel must leave this text as it is.
        window.setContent("KEEP THIS");
        window.startCapture();
        EXPECT_FALSE(window.isVisible());
        // A QPointer turns null once its window is destroyed, which is what the last check of each
        // pass relies on.
        QPointer<CaptureWindow> capture = openCapture();
        ASSERT_FALSE(capture.isNull());
        c.act(capture);
        settle();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.content(), "KEEP THIS");
        EXPECT_TRUE(capture.isNull()); // the capture window is gone
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(CaptureScreen, ASymbolOnTheSecondScreenIsCaptured) {
    if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
    // Takes the last screen that is not the primary one; with a single screen the test is skipped.
    QScreen* second = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) second = s;
    if (!second) GTEST_SKIP() << "needs two monitors (tests/recognition/two-monitors.sh)";
    const QPoint origin = second->geometry().topLeft();
    const auto shown = showSymbol("SECOND SCREEN", origin + QPoint(40, 20), second);
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    settle();
    window.setContent("before");
    window.startCapture();
    CaptureWindow* capture = openCapture();
    ASSERT_NE(capture, nullptr);
    QRect device; // every screen, in device pixels
    // The union of all screens in device pixels must match the frozen picture's size, so every
    // monitor is in it.
    for (const auto& s : desktopScreens()) device |= s.device;
    EXPECT_EQ(capture->frozen().size(), device.size());
    // The drag spans origin + 30..350 and origin + 10..330, which holds the symbol placed at
    // origin + (40, 20) with a 10 pixel margin.
    dragOver(capture, origin + QPoint(30, 10), origin + QPoint(350, 330));
    EXPECT_EQ(window.content(), "SECOND SCREEN");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}
