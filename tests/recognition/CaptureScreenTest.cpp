// Screen capture on a real X screen (run under xvfb-run): a symbol shown in a
// window is dragged over and recognised into the main window's content box.

#include "CaptureWindow.h"
#include "MainWindow.h"
#include "QrEncoder.h"
#include "RecognitionFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QThread>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

void settle(int ms = 300) {
    for (int i = 0; i < ms / 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// A window at a known place showing the symbol of text.
std::unique_ptr<QLabel> showSymbol(const QString& text, QPoint at) {
    const auto bmp = qr::createQrPicture(text.toStdString(), "Q", 300, 300);
    auto label = std::make_unique<QLabel>();
    label->setWindowFlags(Qt::FramelessWindowHint);
    label->setPixmap(QPixmap::fromImage(QImage::fromData(bmp.data(), static_cast<int>(bmp.size()))));
    label->setGeometry(QRect(at, QSize(300, 300)));
    label->show();
    settle();
    return label;
}

} // namespace

TEST(CaptureScreen, ADraggedRegionIsRecognisedIntoTheMainWindow) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.move(600, 0);
    window.show();
    const auto shown = showSymbol("SCREEN CAPTURE", QPoint(100, 100));

    for (auto [press, release] : {std::pair{QPoint(90, 90), QPoint(410, 410)}, std::pair{QPoint(410, 410), QPoint(90, 90)}}) {
        window.setContent("");
        auto* capture = new CaptureWindow(dialogs);
        QObject::connect(capture, &CaptureWindow::recognised, &window, &MainWindow::showRecognised);
        ASSERT_TRUE(capture->freeze());
        settle();
        EXPECT_FALSE(capture->frozen().isNull());
        capture->pressAt(press);
        settle(120); // a few timer ticks draw the outline
        capture->releaseAt(release);
        settle();
        EXPECT_EQ(window.content(), "SCREEN CAPTURE");
        EXPECT_FALSE(QFile::exists(LibrariesEnvironment::runDir() + "/bmp001.jpg"));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(CaptureScreen, AClickWithoutADragFindsNoFile) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    QString text;
    auto* capture = new CaptureWindow(dialogs);
    QObject::connect(capture, &CaptureWindow::recognised, [&](const QString& t) { text = t; });
    ASSERT_TRUE(capture->freeze());
    capture->pressAt(QPoint(50, 50));
    capture->releaseAt(QPoint(50, 50));
    settle();
    EXPECT_EQ(text, "文件未找到！");
}

TEST(CaptureScreen, TheMainWindowHidesAndComesBack) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X screen (xvfb-run)";
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    settle();
    window.startCapture();
    EXPECT_FALSE(window.isVisible());
    settle(500);
    auto captures = QApplication::topLevelWidgets();
    CaptureWindow* capture = nullptr;
    for (QWidget* w : captures)
        if (auto* c = qobject_cast<CaptureWindow*>(w); c && c->isVisible()) capture = c;
    ASSERT_NE(capture, nullptr);
    capture->pressAt(QPoint(0, 0));
    capture->releaseAt(QPoint(5, 5));
    settle();
    EXPECT_TRUE(window.isVisible());
}
