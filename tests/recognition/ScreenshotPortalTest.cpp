// The desktop portal client against a stand-in portal on a private bus: the
// picture comes back, and every failure (refused, no portal, no answer, a file
// that is missing, broken, too large or outside the screenshot folders) gives
// its message instead, without hanging.

#include "BoundedPicture.h"
#include "HugePicture.h"
#include "PortalBus.h"
#include "ScreenshotPortal.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

class ScreenshotPortalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One daemon serves every test in the suite. Its address and a 1.5 s portal timeout are
        // handed to the portal code once.
        bus = new PrivateBus;
        setPortalBusForTests(bus->address());
        setPortalTimeoutForTests(1500ms);
    }
    static void TearDownTestSuite() {
        setPortalBusForTests({});
        setPortalTimeoutForTests(0ms);
        delete bus;
        bus = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start"; }

    struct Answer {
        QImage picture;
        QString message;
    };
    Answer ask() {
        ScreenshotPortal portal;
        Answer answer;
        int calls = 0;
        // Counts every finished emission, keeping the last picture and message.
        QObject::connect(&portal, &ScreenshotPortal::finished, [&](const QImage& p, const QString& m) {
            answer = {p, m};
            ++calls;
        });
        portal.request();
        // Waits up to spinUntil's default 10 s for the first answer. The next 100 ms must bring no
        // second emission.
        EXPECT_TRUE(spinUntil([&] { return calls > 0; }));
        spinUntil([] { return false; }, 100); // nothing else follows
        EXPECT_EQ(calls, 1);
        return answer;
    }
    static QImage screen() {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        // A fixed picture, so the one read back can be compared pixel for pixel.
        QPainter(&image).fillRect(40, 30, 100, 60, Qt::darkBlue);
        return image;
    }
    static QString uriOf(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    static inline PrivateBus* bus = nullptr;
    QTemporaryDir tmp{QDir::tempPath() + "/portal-test-XXXXXX"};
};

TEST_F(ScreenshotPortalTest, AnsweredPictureComesBack) {
    const QString path = tmp.filePath("Screenshot.png");
    ASSERT_TRUE(screen().save(path));
    StandInPortal portal(*bus, "answer", uriOf(path));
    ASSERT_TRUE(portal.ready());
    const Answer answer = ask();
    EXPECT_TRUE(answer.message.isEmpty()) << answer.message.toStdString();
    EXPECT_EQ(answer.picture.convertToFormat(QImage::Format_RGB32), screen());
    EXPECT_EQ(portal.requests(), QStringList{"interactive=0"}); // no dialog asked for
}

TEST_F(ScreenshotPortalTest, ADesktopThatWantsADialogIsAskedAgainInteractively) {
    const QString path = tmp.filePath("Screenshot.png");
    ASSERT_TRUE(screen().save(path));
    StandInPortal portal(*bus, "dialog-first", uriOf(path));
    ASSERT_TRUE(portal.ready());
    const Answer answer = ask();
    EXPECT_EQ(answer.picture.convertToFormat(QImage::Format_RGB32), screen());
    EXPECT_EQ(portal.requests(), (QStringList{"interactive=0", "interactive=1"}));
}

TEST_F(ScreenshotPortalTest, FailuresSayWhy) {
    const QString good = tmp.filePath("good.png");
    ASSERT_TRUE(screen().save(good));
    const QString text = tmp.filePath("broken.png");
    ASSERT_TRUE(writeAll(text, "this is no picture"));
    const QString fifo = tmp.filePath("pipe.png");
    // A FIFO has a picture's name but is no regular file.
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const QString big = tmp.filePath("big.png");
    ASSERT_TRUE(writeAll(big, hugePng(20000, 20000)));
    // Outside the folders where portals put screenshots, also through a link.
    QTemporaryDir elsewhere("/var/tmp/portal-test-XXXXXX");
    const QString outside = elsewhere.isValid() ? elsewhere.filePath("secret.png") : QString();
    if (!outside.isEmpty()) {
        ASSERT_TRUE(screen().save(outside));
    }
    const QString link = tmp.filePath("link.png");
    if (!outside.isEmpty()) {
        // The link lies inside the temporary folder but points outside, so the check must follow
        // it.
        ASSERT_TRUE(QFile::link(outside, link));
    }

    struct Case {
        const char* what;
        QString mode, uri, expected; // expected: a part of the message
    } cases[] = {
        {"refused", "refuse", uriOf(good), "拒绝"},
        {"the call fails", "error", uriOf(good), "没有可用的桌面截屏服务"},
        {"never answers", "silent", uriOf(good), "没有回答"},
        {"missing file", "answer", uriOf(tmp.filePath("gone.png")), "文件不存在"},
        {"not a picture", "answer", uriOf(text), "不是可以读取的图片"},
        {"a pipe", "answer", uriOf(fifo), "不是普通文件"},
        {"too large", "answer", uriOf(big), "20000 × 20000"},
        {"not a local file", "answer", "https://example.invalid/shot.png", "本地文件"},
        {"outside", "answer", outside.isEmpty() ? QString() : uriOf(outside), "不在临时文件夹或图片文件夹中"},
        {"a link to outside", "answer", outside.isEmpty() ? QString() : uriOf(link), "不在临时文件夹或图片文件夹中"},
    };
    for (const Case& c : cases) {
        if (c.uri.isEmpty()) continue; // no folder outside /tmp could be made
        SCOPED_TRACE(c.what);
        StandInPortal portal(*bus, c.mode, c.uri);
        ASSERT_TRUE(portal.ready());
        const Answer answer = ask();
        EXPECT_TRUE(answer.picture.isNull());
        EXPECT_TRUE(answer.message.startsWith("无法截取屏幕：")) << answer.message.toStdString();
        EXPECT_TRUE(answer.message.contains(c.expected)) << answer.message.toStdString();
    }
}

TEST_F(ScreenshotPortalTest, NoPortalOnTheBus) {
    // No StandInPortal is started here, and those of earlier tests were killed in their
    // destructors. The portal name is therefore not on the bus.
    const Answer answer = ask();
    EXPECT_TRUE(answer.picture.isNull());
    EXPECT_TRUE(answer.message.contains("没有可用的桌面截屏服务")) << answer.message.toStdString();
}

} // namespace
