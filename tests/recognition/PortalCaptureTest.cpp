// Screen capture in a Wayland session: the picture comes from a stand-in
// desktop portal on a private bus, the capture window shows it, and a dragged
// rectangle is recognised; when the portal fails, a box says why and the main
// window comes back unchanged.

#include "CaptureSupport.h"
#include "DesktopPicture.h"
#include "MainWindow.h"
#include "PortalBus.h"
#include "ScreenshotPortal.h"
#include "TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

using namespace std::chrono_literals;

namespace {

class PortalCaptureTest : public ::testing::Test {
protected:
    // The bus is created once and shared by every test in the suite; its address and a 1.5 s
    // portal timeout go to the portal code before any test runs.
    static void SetUpTestSuite() {
        bus = new PrivateBus;
        setPortalBusForTests(bus->address());
        setPortalTimeoutForTests(1500ms);
        qputenv("WAYLAND_DISPLAY", "wayland-qrtool-test"); // as in a Wayland session under XWayland
    }
    static void TearDownTestSuite() {
        // Undoes the set-up before the daemon is killed.
        qunsetenv("WAYLAND_DISPLAY");
        setPortalBusForTests({});
        setPortalTimeoutForTests(0ms);
        delete bus;
        bus = nullptr;
    }
    void SetUp() override {
        // Skips without an X screen; a bus that failed to start fails the test instead.
        if (!onXScreen()) GTEST_SKIP() << "needs an X screen (xvfb-run)";
        ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
    }
    static QString uriOf(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    static inline PrivateBus* bus = nullptr;
    QTemporaryDir tmp{QDir::tempPath() + "/portal-capture-XXXXXX"};
};

// A logical screen point for a device point on screen s.
QPoint logicalOf(const DesktopPicture::Screen& s, QPoint device) {
    // r is device pixels per logical pixel. For example, a screen whose device rectangle starts at
    // x 3840 and is 3840 wide, with a logical rectangle starting at x 1920 and 1920 wide, gives r
    // = 2. Device point (3900, 80) then maps to (1920 + 30, 40).
    const double r = double(s.device.width()) / s.logical.width();
    return s.logical.topLeft() + QPoint(qRound((device.x() - s.device.x()) / r), qRound((device.y() - s.device.y()) / r));
}

TEST_F(PortalCaptureTest, ThePortalsPictureIsShownAndADraggedRegionIsRecognised) {
    // The desktop as the portal pictures it, the symbol on the last screen.
    const auto screens = desktopScreens();
    ASSERT_FALSE(screens.empty());
    QRect device;
    // The portal's picture covers the union of all screens. Its pixel (0, 0) is the union's top
    // left, so drawing positions subtract device.topLeft().
    for (const auto& s : screens) device |= s.device;
    const auto& last = screens.back();
    const QPoint at = last.device.topLeft() + QPoint(60, 40); // device pixels
    QImage desktop(device.size(), QImage::Format_RGB32);
    desktop.fill(QColor(200, 200, 200));
    QPainter(&desktop).drawImage(at - device.topLeft(), engine1Picture("FROM THE PORTAL 门户", 300));
    const QString file = tmp.filePath("Screenshot.png");
    ASSERT_TRUE(desktop.save(file));
    StandInPortal portal(*bus, "answer", uriOf(file));
    ASSERT_TRUE(portal.ready());

    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    settle();
    window.setContent("before");
    window.startCapture();
    CaptureWindow* capture = openCapture();
    ASSERT_NE(capture, nullptr);
    // The frozen picture must equal the portal's file pixel for pixel, with no scaling or
    // cropping.
    EXPECT_EQ(capture->frozen().convertToFormat(QImage::Format_RGB32), desktop);
    EXPECT_EQ(portal.requests(), QStringList{"interactive=0"});
    // The drag runs from 16 device pixels above and left of the symbol's corner to 316 past it.
    // Both ends are turned into logical points on the last screen.
    dragOver(capture, logicalOf(last, at - QPoint(16, 16)), logicalOf(last, at + QPoint(316, 316)));
    EXPECT_EQ(window.content(), "FROM THE PORTAL 门户");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(PortalCaptureTest, WhenThePortalFailsABoxSaysWhyAndTheMainWindowComesBack) {
    const QString broken = tmp.filePath("broken.png");
    ASSERT_TRUE(writeAll(broken, "no picture in here"));
    struct Case {
        const char* what;
        QString mode, uri, expected;
    } cases[] = {
        {"refused", "refuse", uriOf(broken), "截屏请求被拒绝或取消"},
        {"no answer", "silent", uriOf(broken), "没有回答"},
        {"a broken file", "answer", uriOf(broken), "截屏图片无法读取"},
        {"no portal", "", {}, "没有可用的桌面截屏服务"},
    };
    ScriptedDialogs dialogs;
    MainWindow window(&dialogs);
    window.show();
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<StandInPortal> portal;
        if (!c.mode.isEmpty()) {
            portal = std::make_unique<StandInPortal>(*bus, c.mode, c.uri);
            ASSERT_TRUE(portal->ready());
        }
        dialogs.clear();
        window.setContent("KEEP THIS");
        window.startCapture();
        // The main window hides as soon as capture starts and must reappear within 8 s. That
        // leaves room for the 1.5 s timeout in the "silent" case.
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(spinUntil([&] { return window.isVisible(); }, 8000));
        EXPECT_EQ(window.content(), "KEEP THIS");
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages().front().startsWith("无法截取屏幕：")) << dialogs.messages().front().toStdString();
        EXPECT_TRUE(dialogs.messages().front().contains(c.expected)) << dialogs.messages().front().toStdString();
        // A failed capture leaves no capture window open.
        EXPECT_EQ(openCapture(0), nullptr);
    }
}

} // namespace
