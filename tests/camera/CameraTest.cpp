// Reading symbols from camera frames, without a camera: synthetic frames pushed
// through a video sink into the same session, reader and window the camera
// feeds. The tests under LiveCamera run only inside tests/camera/fake-camera.sh.

#include "CameraModule.h"
#include "CameraSeen.h"
#include "CameraWindow.h"
#include "SyntheticFrames.h"
#include "app/MainWindowFixture.h"
#include "recognition/RecognitionFixture.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QVideoSink>
#include <csignal>
#include <thread>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);
// The media backend the program itself picks (Program.cpp), chosen before the first camera is listed.
const bool gstreamer =
    qEnvironmentVariableIsSet("QT_MEDIA_BACKEND") || qputenv("QT_MEDIA_BACKEND", "gstreamer");

using F = QVideoFrameFormat;
const QSize k720p(1280, 720);

// Runs the event loop until done() or, as a guard against a hang, 20 seconds.
template <typename Done> bool waitFor(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Frames pushed one at a time through a sink into a session, each read before
// the next comes (a reader that keeps up), with times 1/30 s apart.
class Feed {
  public:
    explicit Feed(CameraSession& session) : session_(session) {
        session.attachSink(&sink_);
        QObject::connect(
            &session.reader(), &CameraReader::frameRead, &sink_,
            [this](const CameraReading& r) {
                if (r.deep) return;
                lastRead_ = r.frame;
                readings_.push_back(r);
            },
            Qt::QueuedConnection);
    }
    // Shows scene as frame number n (from 1) and waits until it is read.
    quint64 show(const QImage& scene, F::PixelFormat format = F::Format_NV12) {
        const quint64 before = session_.reader().counts().offered;
        sink_.setVideoFrame(cameraFrame(scene, format, timeUs_));
        timeUs_ += 33'333;
        const quint64 number = before + 1;
        EXPECT_TRUE(waitFor([&] { return lastRead_ >= number; })) << "frame " << number << " was not read";
        QCoreApplication::processEvents();
        return number;
    }
    void skipTo(qint64 timeUs) { timeUs_ = timeUs; }
    const std::vector<CameraReading>& readings() const { return readings_; }

  private:
    CameraSession& session_;
    QVideoSink sink_;
    qint64 timeUs_ = 0;
    quint64 lastRead_ = 0;
    std::vector<CameraReading> readings_;
};

CameraReader::Options fastOnly() {
    CameraReader::Options o;
    o.deepRead = false;
    return o;
}

QImage sceneWith(const char* text, SymbolPlacement p = {}) {
    p.text = text;
    return syntheticScene(k720p, p);
}
QImage blank() {
    return syntheticScene(k720p, {});
}

// ---------------------------------------------------------------------------
// The luma plane of every pixel format, without a colour conversion.

struct LumaCase {
    const char* name;
    F::PixelFormat format;
    int tolerance; // JPEG's loss
};

class FrameLumaTest : public ::testing::TestWithParam<LumaCase> {};

TEST_P(FrameLumaTest, GivesTheSceneBrightness) {
    // Odd widths and a ramp catch strides and byte positions taken wrongly.
    QImage scene(122, 46, QImage::Format_Grayscale8);
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x)
            scene.scanLine(y)[x] = static_cast<uchar>(x + 2 * y);
    const FrameLuma luma(cameraFrame(scene, GetParam().format));
    const LumaView v = luma.view();
    ASSERT_NE(v.data, nullptr) << luma.error().toStdString();
    ASSERT_EQ(QSize(v.width, v.height), scene.size());
    int worst = 0;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            worst = std::max(worst, std::abs(v.data[y * v.stride + x] - scene.constScanLine(y)[x]));
    EXPECT_LE(worst, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FrameLumaTest,
    ::testing::Values(LumaCase{"NV12", F::Format_NV12, 0}, LumaCase{"NV21", F::Format_NV21, 0},
                      LumaCase{"I420", F::Format_YUV420P, 0}, LumaCase{"YV12", F::Format_YV12, 0},
                      LumaCase{"Y8", F::Format_Y8, 0}, LumaCase{"YUYV", F::Format_YUYV, 0},
                      LumaCase{"UYVY", F::Format_UYVY, 0}, LumaCase{"RGBX", F::Format_RGBX8888, 0},
                      LumaCase{"BGRA", F::Format_BGRA8888, 0}, LumaCase{"MJPEG", F::Format_Jpeg, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLuma, FormatsItCannotReadAreSaidNotGuessed) {
    const FrameLuma p010(cameraFrame(blank().scaled(64, 48), F::Format_P010));
    EXPECT_EQ(p010.view().data, nullptr);
    EXPECT_TRUE(p010.error().contains("P010")) << p010.error().toStdString();
    const FrameLuma none{QVideoFrame()};
    EXPECT_EQ(none.view().data, nullptr);
    EXPECT_FALSE(none.error().isEmpty());
}

// ---------------------------------------------------------------------------
// The hand-over between the capture thread and the reader (run under
// ThreadSanitizer with -DQRTOOL_TSAN=ON).

TEST(HandOver, TheReaderTakesOnlyTheNewestAndLosesNone) {
    NewestSlot<int> slot;
    constexpr int kItems = 20000;
    std::vector<int> taken;
    std::thread reader([&] {
        while (std::optional<int> item = slot.take()) {
            taken.push_back(*item);
            if (*item == kItems) return;
        }
    });
    for (int i = 1; i <= kItems; ++i)
        slot.put(i);
    reader.join();
    slot.close();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), kItems); // the newest is never lost
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()) &&
                std::adjacent_find(taken.begin(), taken.end()) ==
                    taken.end()); // never an older one after a newer
    EXPECT_EQ(slot.putCount(), static_cast<std::uint64_t>(kItems));
    EXPECT_EQ(taken.size() + slot.droppedCount(), static_cast<size_t>(kItems));
}

TEST(HandOver, FramesFromAnotherThreadAreReadOrDroppedNeverQueued) {
    CameraReader reader(fastOnly());
    std::atomic<quint64> lastRead{0};
    std::atomic<int> withSymbol{0};
    QObject::connect(&reader, &CameraReader::frameRead, [&](const CameraReading& r) {
        lastRead = r.frame; // on the reader's thread
        if (!r.symbols.isEmpty()) ++withSymbol;
    });
    const QVideoFrame frame = cameraFrame(sceneWith("HAND OVER").scaled(640, 360), F::Format_NV12);
    constexpr int kFrames = 300;
    std::thread capture([&] {
        for (int i = 0; i < kFrames; ++i)
            reader.offer(frame);
    });
    capture.join();
    ASSERT_TRUE(waitFor([&] { return lastRead == kFrames; }));
    const CameraReader::Counts c = reader.counts();
    EXPECT_EQ(c.offered, static_cast<quint64>(kFrames));
    EXPECT_EQ(c.read + c.dropped, static_cast<quint64>(kFrames));
    EXPECT_GT(c.dropped, 0u); // a burst faster than any reader
    EXPECT_EQ(withSymbol.load(), static_cast<int>(c.read));
}

// ---------------------------------------------------------------------------
// What is listed.

TEST(RecentTexts, ATextIsNewOnlyWhenNotSeenWithinTheWindow) {
    RecentTexts seen(3000);
    struct Step {
        const char* text;
        qint64 at;
        bool fresh;
    } steps[] = {
        {"A", 0, true},     {"A", 2000, false}, {"A", 4500, false}, // held in view: seen again and again
        {"B", 4600, true},  {"A", 7400, false}, {"A", 10500, true}, // gone for more than three seconds
        {"B", 10600, true},
    };
    for (const Step& s : steps)
        EXPECT_EQ(seen.sighted(s.text, s.at), s.fresh) << s.text << " at " << s.at;
}

class SessionTest : public ::testing::Test {
  protected:
    CameraSession session{fastOnly()};
    Feed feed{session};
    QStringList listed;
    void SetUp() override {
        QObject::connect(&session, &CameraSession::symbolRead,
                         [this](const QString& t, const QDateTime&) { listed << t; });
    }
};

TEST_F(SessionTest, TwoDifferentSymbolsInTurnAreBothListed) {
    for (int i = 0; i < 10; ++i)
        feed.show(sceneWith("FIRST 第一", {.text = {}, .centre = {0.3, 0.5}}));
    for (int i = 0; i < 3; ++i)
        feed.show(blank());
    for (int i = 0; i < 10; ++i)
        feed.show(sceneWith("SECOND 第二", {.text = {}, .centre = {0.7, 0.4}}));
    EXPECT_EQ(listed, QStringList({"FIRST 第一", "SECOND 第二"}));
}

TEST_F(SessionTest, ASymbolHeldInViewIsListedOnce) {
    for (int i = 0; i < 45; ++i)
        feed.show(sceneWith("HELD", {.text = {}, .centre = {0.5 + 0.002 * i, 0.5}}), F::Format_YUYV);
    EXPECT_EQ(listed, QStringList{"HELD"});
    EXPECT_EQ(session.outlines().size(), 1);
}

TEST_F(SessionTest, StopAtTheFirstSymbolPausesUntilResumed) {
    session.setStopAtFirst(true);
    QSignalSpy paused(&session, &CameraSession::readingChanged);
    feed.show(sceneWith("ONE"));
    EXPECT_EQ(listed, QStringList{"ONE"});
    ASSERT_EQ(paused.count(), 1);
    EXPECT_FALSE(session.reading());
    session.reader().offer(cameraFrame(sceneWith("TWO"), F::Format_NV12)); // not read while paused
    QTest::qWait(50);
    EXPECT_EQ(listed, QStringList{"ONE"});
    session.resume();
    feed.show(sceneWith("TWO"));
    EXPECT_EQ(listed, QStringList({"ONE", "TWO"}));
}

TEST_F(SessionTest, AFormatThatCannotBeReadIsSaidAndReadingStops) {
    QSignalSpy failed(&session, &CameraSession::failed);
    feed.show(blank().scaled(320, 180), F::Format_P010);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed[0][0].toString().contains("P010")) << failed[0][0].toString().toStdString();
    EXPECT_TRUE(listed.isEmpty());
}

// A symbol that comes into view is read from the first frame that shows it,
// wherever and however it is held.
struct EnteringCase {
    const char* name;
    SymbolPlacement placement;
    F::PixelFormat format;
};

class EnteringSymbolTest : public ::testing::TestWithParam<EnteringCase> {};

TEST_P(EnteringSymbolTest, IsReadWithinTwoFrames) {
    CameraSession session(fastOnly());
    Feed feed(session);
    SymbolPlacement p = GetParam().placement;
    p.text = "https://qrtool.org/entering?id=1234567";
    for (int i = 0; i < 4; ++i)
        feed.show(blank(), GetParam().format);
    const quint64 first = feed.show(syntheticScene(k720p, p), GetParam().format);
    feed.show(syntheticScene(k720p, p), GetParam().format);
    const auto& r = feed.readings();
    const auto hit =
        std::find_if(r.begin(), r.end(), [](const CameraReading& x) { return !x.symbols.isEmpty(); });
    ASSERT_NE(hit, r.end()) << "not read in the two frames";
    EXPECT_LE(hit->frame, first + 1);
    EXPECT_EQ(hit->symbols.first().text.toUtf8(), p.text);
    EXPECT_EQ(hit->size, k720p);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, EnteringSymbolTest,
    ::testing::Values(
        EnteringCase{"Centre", {.text = {}, .module = 6}, F::Format_NV12},
        EnteringCase{"SmallInACorner", {.text = {}, .module = 3, .centre = {0.12, 0.15}}, F::Format_YUYV},
        EnteringCase{"Turned30", {.text = {}, .module = 5, .angle = 30}, F::Format_YUV420P},
        EnteringCase{"UpsideDown", {.text = {}, .module = 5, .angle = 180}, F::Format_NV12},
        EnteringCase{"Dim", {.text = {}, .module = 6, .dark = 40, .light = 80, .ground = 60}, F::Format_NV12},
        EnteringCase{"Large", {.text = {}, .module = 14}, F::Format_UYVY}),
    [](const auto& info) { return std::string(info.param.name); });

// The library's own stages cost a frame nothing until the fast read has found
// nothing for a while, then run at most once in a while.
TEST(DeepRead, OnlyAfterTheFastReadFoundNothingForAWhile) {
    CameraReader::Options o;
    o.deepAfterUs = 1'000'000;
    o.deepEveryUs = 2'000'000;
    CameraSession session(o);
    Feed feed(session);
    for (int i = 0; i < 29; ++i)
        feed.show(blank()); // 0 .. 0.93 s
    EXPECT_EQ(session.reader().counts().deep, 0u);
    for (int i = 0; i < 60; ++i)
        feed.show(blank()); // .. 2.9 s: one, and only one, began
    EXPECT_EQ(session.reader().counts().deep, 1u);
    for (int i = 0; i < 90; ++i)
        feed.show(sceneWith("FOUND FAST")); // found all along: none
    EXPECT_EQ(session.reader().counts().deep, 1u);
}

// A symbol seen in a mirror (or a camera that mirrors its picture): the
// library's stages read it once the fast read has found nothing for a while;
// from then on the fast read looks the other way round and keeps the pace.
TEST(DeepRead, AMirroredSymbolIsReadAndThenReadFast) {
    CameraReader::Options o;
    o.deepAfterUs = 300'000;
    CameraSession session(o);
    QStringList listed;
    QObject::connect(&session, &CameraSession::symbolRead,
                     [&](const QString& t, const QDateTime&) { listed << t; });
    Feed feed(session);
    const QImage mirrored = sceneWith("IN A MIRROR 镜子", {.text = {}, .module = 5, .mirrored = true});
    // The deep read runs beside the frames: they go on until it has answered.
    for (int i = 0; i < 300 && listed.isEmpty(); ++i)
        feed.show(mirrored, F::Format_YUYV);
    EXPECT_EQ(listed, QStringList{"IN A MIRROR 镜子"});
    feed.show(mirrored, F::Format_YUYV);
    feed.show(mirrored, F::Format_YUYV);
    ASSERT_FALSE(feed.readings().back().symbols.isEmpty()); // the fast read, now
    // Outlines stay on the symbol as it sits in the frame: at the centre.
    const QRectF box = feed.readings().back().symbols.first().corners.boundingRect();
    EXPECT_NEAR(box.center().x(), 640, 20);
}

// ---------------------------------------------------------------------------
// Errors in words.

TEST(CameraErrors, EveryFailureSaysWhatHappened) {
    struct Case {
        const char* backend;
        const char* expected;
    } cases[] = {
        {"Could not open device '/dev/video0' for reading and writing. Device or resource busy",
         "正被另一个程序使用"},
        {"Cannot identify device '/dev/video0'. No such device", "已断开"},
        {"Internal data stream error. streaming stopped, reason not-negotiated (-4)", "画面格式无法使用"},
        {"Something else", "出错（Something else）"},
    };
    for (const Case& c : cases) {
        const QString m = describeCameraError(c.backend, "USB Camera");
        EXPECT_TRUE(m.contains("USB Camera") && m.contains(QString::fromUtf8(c.expected))) << m.toStdString();
    }
    // A regular file is no device: nothing to say about its permissions.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_EQ(devicePermissionProblem(file.fileName()), QString());
}

// ---------------------------------------------------------------------------
// The window.

TEST(CameraWindowTest, NoCameraSaysSoAndTheWindowStaysUsable) {
    if (!availableCameras().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    CameraWindow window;
    window.show();
    EXPECT_EQ(window.statusText(), noCameraMessage());
    EXPECT_TRUE(window.statusText() == "未找到摄像头" || window.statusText().contains("没有权限"));
    EXPECT_TRUE(window.isVisible());
    // Frames from elsewhere are still read.
    Feed feed(window.session());
    feed.show(sceneWith("STILL USABLE"));
    EXPECT_EQ(window.listedTexts(), QStringList{"STILL USABLE"});
}

// The outline over a mirrored view is mirrored with the picture.
TEST(CameraWindowTest, AMirroredViewStillReadsAndItsOutlineIsMirrored) {
    CameraWindow window(nullptr, fastOnly(), false);
    window.resize(900, 500);
    window.show();
    window.setMirrored(true);
    Feed feed(window.session());
    feed.show(sceneWith("MIRROR VIEW", {.text = {}, .module = 5, .centre = {0.2, 0.5}}));
    EXPECT_EQ(window.listedTexts(), QStringList{"MIRROR VIEW"});
    const QImage preview = window.renderPreview();
    auto greenIn = [&](int from, int to) {
        int n = 0;
        for (int y = 0; y < preview.height(); ++y)
            for (int x = from; x < to; ++x) {
                const QRgb c = preview.pixel(x, y);
                n += qGreen(c) > 180 && qRed(c) < 60 && qBlue(c) < 120;
            }
        return n;
    };
    const int half = preview.width() / 2;
    EXPECT_EQ(greenIn(0, half), 0);                 // the symbol sits at the left of the frame,
    EXPECT_GT(greenIn(half, preview.width()), 100); // so at the right of a mirrored view
}

class CameraToMainWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        camera_module::useLinked([](QWidget* parent, const std::function<void(const QString&)>* chosen) {
            return newCameraWindow(parent, *chosen);
        });
    }
};

TEST_F(CameraToMainWindowTest, AClickOrEnterPutsTheSymbolIntoTheBoxAndSavesAsADropDoes) {
    const QString out = run.file("saved");
    QDir().mkpath(out);
    SettingsStore::write("默认保存路径", out + "/");
    SettingsStore::write("默认保存文件名", "cam");
    click("选择框2"); // 自动保存默认位置
    auto* camera = qobject_cast<CameraWindow*>(window->openCameraWindow());
    ASSERT_NE(camera, nullptr);
    Feed feed(camera->session());
    feed.show(sceneWith("CLICKED 点击"));
    feed.show(blank());
    feed.show(sceneWith("ENTERED 回车"));
    ASSERT_EQ(camera->listedTexts(), QStringList({"ENTERED 回车", "CLICKED 点击"}));
    auto* list = camera->findChild<QListWidget*>("识别结果");
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(window->content(), "CLICKED 点击");
    EXPECT_EQ(canvasText(), "CLICKED 点击");
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(window->content(), "ENTERED 回车");
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
}

// ---------------------------------------------------------------------------
// qrtool scan.

QProcessEnvironment withoutCameras() {
    // A runtime folder with no PipeWire in it: no camera is listed.
    static QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("PIPEWIRE_RUNTIME_DIR", runtime.path());
    env.insert("LANG", "zh_CN.UTF-8");
    env.remove("LC_ALL");
    return env;
}

struct Ran {
    int status;
    QString out, err;
};
Ran qrtool(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QRTOOL_BINARY_DIR "/qrtool"), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(ScanCommand, WithoutACameraSaysSoAndExitsOne) {
    if (!QDir("/dev").entryList({"video*"}, QDir::System).isEmpty())
        GTEST_SKIP() << "this machine has video devices";
    for (const QStringList& args :
         {QStringList{"scan"}, QStringList{"scan", "--once", "--json"}, QStringList{"scan", "--list"}}) {
        const Ran r = qrtool(args, withoutCameras());
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("未找到摄像头")) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
    EXPECT_EQ(qrtool({"scan", "--frames"}, withoutCameras()).status, 2);
}

// ---------------------------------------------------------------------------
// A camera through PipeWire (tests/camera/fake-camera.sh showing
// QRTOOL_FAKE_CAMERA_TEXT): the whole way from the camera backend.

class LiveCamera : public ::testing::Test {
  protected:
    void SetUp() override {
        text = qEnvironmentVariable("QRTOOL_FAKE_CAMERA_TEXT");
        if (text.isEmpty()) GTEST_SKIP() << "runs inside tests/camera/fake-camera.sh";
    }
    QString text;
};

TEST_F(LiveCamera, IsListedAndScanPrintsItsSymbolOnce) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Ran list = qrtool({"scan", "--list"}, env);
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("\tqrtool-test-camera\n")) << list.out.toStdString();
    // Right after another program left the camera, too.
    const Ran once = qrtool({"scan", "--once"}, env);
    EXPECT_EQ(once.status, 0) << once.err.toStdString();
    EXPECT_EQ(once.out, text + "\n");
    const Ran json = qrtool({"scan", "--camera", "qrtool-test-camera", "--once", "--json"}, env);
    EXPECT_EQ(json.status, 0) << json.err.toStdString();
    EXPECT_TRUE(json.out.startsWith("{\"camera\":\"qrtool-test-camera\",\"text\":\"" + text + "\",\"time\":"))
        << json.out.toStdString();
    const Ran missing = qrtool({"scan", "--camera", "no such camera"}, env);
    EXPECT_EQ(missing.status, 1);
}

TEST_F(LiveCamera, CtrlCEndsScanWith130AndTheHeldSymbolWasPrintedOnce) {
    QProcess p;
    p.start(QStringLiteral(QRTOOL_BINARY_DIR "/qrtool"), {"scan"});
    ASSERT_TRUE(waitFor([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }));
    QTest::qWait(1500); // a second and a half more of the same symbol in view
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 130);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), text + "\n");
}

TEST_F(LiveCamera, TheWindowShowsTheCameraAndListsItsSymbol) {
    CameraWindow window;
    window.show();
    ASSERT_TRUE(waitFor([&] { return !window.listedTexts().isEmpty(); }))
        << window.statusText().toStdString();
    EXPECT_EQ(window.listedTexts(), QStringList{text});
    EXPECT_FALSE(window.session().outlines().isEmpty());
    EXPECT_GT(window.session().framesShown(), 0u);
}

// Runs alone, last: the test ends the fake camera's producer (as pulling the
// camera out would) and the window says so.
TEST_F(LiveCamera, UnpluggedWhileOpenIsSaid) {
    const qint64 producer = qEnvironmentVariableIntValue("QRTOOL_FAKE_CAMERA_PRODUCER");
    if (producer <= 0 || qEnvironmentVariableIntValue("QRTOOL_UNPLUG_TEST") != 1)
        GTEST_SKIP() << "needs its own fake camera";
    CameraWindow window;
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.session().framesShown() > 5; }))
        << window.statusText().toStdString();
    ::kill(static_cast<pid_t>(producer), SIGTERM);
    ASSERT_TRUE(waitFor([&] {
        return window.statusText().contains("已断开") || window.statusText().contains("不再送来画面");
    })) << window.statusText().toStdString();
    EXPECT_TRUE(window.isVisible());
}

} // namespace
