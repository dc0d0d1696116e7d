#include "CameraSession.h"
#include "PipeWireFrames.h"

#include <QCamera>
#include <QCameraFormat>
#include <QCoreApplication>
#include <QDir>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QThread>
#include <QVideoSink>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct CameraSessionText {
    Q_DECLARE_TR_FUNCTIONS(CameraSessionText)
};

// A camera that gives no frame for this long after it started has failed.
constexpr int kFirstFrameMs = 6000;
// Frames left untouched after a camera starts (see onFrame).
constexpr int kSettlingFrames = 2;
// One that stops sending frames for this long, once it sent some.
constexpr int kStalledMs = 3000;

// The format to ask for: the largest picture up to 1280 × 720 that comes at 24
// frames a second or more (a symbol is read as well, and far sooner, than in a
// larger one), a raw YUV one before MJPEG of the same size; without such a
// format, the fastest.
QCameraFormat chooseFormat(const QList<QCameraFormat>& formats) {
    QCameraFormat best;
    auto score = [](const QCameraFormat& f) {
        const QSize s = f.resolution();
        const long long area = static_cast<long long>(s.width()) * s.height();
        const bool fits = area <= 1280LL * 720 && f.maxFrameRate() >= 24;
        const bool raw = f.pixelFormat() != QVideoFrameFormat::Format_Jpeg;
        return std::tuple(fits, fits ? area : -area, raw, f.maxFrameRate());
    };
    for (const QCameraFormat& f : formats)
        if (best.isNull() || score(f) > score(best)) best = f;
    return best;
}

// The thread a camera's frames arrive on, apart from the window's. Qt 6.4's
// GStreamer sink starts its renderer on the thread its QVideoSink lives on and
// gives up when that thread does not answer within a second; on the window's
// thread the answer could wait for the camera's own start (the pipeline
// negotiates its format while the main thread sets it playing), and the camera
// then stayed silent ("Failed to start video surface due to main thread
// blocked"): one start in seven, and most starts on a busy machine. This
// thread does nothing else. It lives as long as the program.
QObject* frameThreadAnchor() {
    static QObject* anchor = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("camera frames"));
        thread->start();
        auto* a = new QObject;
        a->moveToThread(thread);
        return a;
    }();
    return anchor;
}

// A video sink made on the frame thread, so that its backend lives there too.
std::unique_ptr<QVideoSink> sinkOnFrameThread() {
    QVideoSink* sink = nullptr;
    QMetaObject::invokeMethod(frameThreadAnchor(), [&sink] { sink = new QVideoSink; },
                              Qt::BlockingQueuedConnection);
    return std::unique_ptr<QVideoSink>(sink);
}

} // namespace

QList<QCameraDevice> availableCameras() {
    QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    const QCameraDevice preferred = QMediaDevices::defaultVideoInput();
    for (qsizetype i = 1; i < cameras.size(); ++i)
        if (cameras[i] == preferred) cameras.move(i, 0);
    return cameras;
}

QCameraDevice findCamera(const QString& name) {
    const QList<QCameraDevice> cameras = availableCameras();
    for (const QCameraDevice& c : cameras)
        if (QString::fromUtf8(c.id()) == name || c.description() == name) return c;
    bool number = false;
    const int index = name.toInt(&number);
    if (number && index >= 0 && index < cameras.size()) return cameras[index];
    return {};
}

QString devicePermissionProblem(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    struct stat st;
    if (::stat(local.constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
    if (::access(local.constData(), R_OK | W_OK) == 0) return {};
    const struct group* g = ::getgrgid(st.st_gid);
    const QString group = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
    return CameraSessionText::tr("没有权限打开摄像头 %1：它属于 %2 组，你不在其中"
                                 "（sudo usermod -aG %2 $USER，然后重新登录）")
        .arg(path, group);
}

QString noCameraMessage() {
    const QStringList nodes =
        QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    for (const QString& node : nodes) {
        const QString problem = devicePermissionProblem(QStringLiteral("/dev/") + node);
        if (!problem.isEmpty()) return problem;
    }
    return CameraSessionText::tr("未找到摄像头");
}

QString describeCameraError(const QString& backendText, const QString& camera) {
    const QString t = backendText.toLower();
    const QString said = backendText.trimmed().isEmpty()
                             ? QString()
                             : CameraSessionText::tr("（%1）").arg(backendText.trimmed());
    if (t.contains("busy") || t.contains("in use"))
        return CameraSessionText::tr("摄像头“%1”正被另一个程序使用，请先关闭那个程序%2").arg(camera, said);
    if (t.contains("permission") || t.contains("not permitted") || t.contains("access denied")) {
        const QString problem = noCameraMessage();
        return problem != CameraSessionText::tr("未找到摄像头")
                   ? problem
                   : CameraSessionText::tr("没有权限打开摄像头“%1”%2").arg(camera, said);
    }
    if (t.contains("no such device") || t.contains("disconnected") || t.contains("removed") ||
        t.contains("no such file"))
        return CameraSessionText::tr("摄像头“%1”已断开%2").arg(camera, said);
    if (t.contains("not-negotiated") || t.contains("not negotiated") || t.contains("format") ||
        t.contains("caps"))
        return CameraSessionText::tr("摄像头“%1”给出的画面格式无法使用%2").arg(camera, said);
    return CameraSessionText::tr("摄像头“%1”出错%2").arg(camera, said);
}

CameraSession::CameraSession(CameraReader::Options options, QObject* parent)
    : QObject(parent), reader_(std::make_unique<CameraReader>(options)) {
    clock_.start();
    connect(reader_.get(), &CameraReader::frameRead, this, &CameraSession::onReading, Qt::QueuedConnection);
    noFrames_.setSingleShot(true);
    connect(&noFrames_, &QTimer::timeout, this, [this] {
        abandonCamera();
        if (framesShown_ == 0)
            fail(CameraSessionText::tr(
                     "摄像头“%1”没有送来画面（%2 秒）；它可能正被另一个程序使用，或者画面格式无法使用")
                     .arg(device_.description())
                     .arg(kFirstFrameMs / 1000));
        else
            fail(CameraSessionText::tr("摄像头“%1”已断开或不再送来画面").arg(device_.description()));
    });
}

CameraSession::~CameraSession() {
    stop();
}

bool CameraSession::start(const QCameraDevice& device) {
    stop();
    if (device.isNull()) {
        fail(availableCameras().isEmpty() ? noCameraMessage() : CameraSessionText::tr("未找到所选的摄像头"));
        return false;
    }
    device_ = device;
    copyPipeWireFrames();
    camera_ = std::make_unique<QCamera>(device);
    const QCameraFormat format = chooseFormat(device.videoFormats());
    if (!format.isNull()) camera_->setCameraFormat(format);
    capture_ = std::make_unique<QMediaCaptureSession>();
    ownSink_ = sinkOnFrameThread();
    capture_->setVideoSink(ownSink_.get());
    capture_->setCamera(camera_.get());
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error != QCamera::NoError) fail(describeCameraError(text, device_.description()));
    });
    attachSink(ownSink_.get());
    if (!devices_) {
        devices_ = std::make_unique<QMediaDevices>();
        // Queued: the backend may say so from inside its own listing.
        connect(devices_.get(), &QMediaDevices::videoInputsChanged, this, &CameraSession::onCamerasChanged,
                Qt::QueuedConnection);
    }
    framesShown_ = 0;
    delivered_ = 0;
    fromCamera_ = true;
    noFrames_.start(kFirstFrameMs);
    camera_->start();
    return camera_ != nullptr; // an error while starting has stopped it
}

void CameraSession::detachSink() {
    fromCamera_ = false;
    if (!sink_) return;
    // Frames arrive on the sink's thread: cut there, between two frames, so
    // that no frame is still being taken in once this returns. That thread
    // never waits for this one.
    QVideoSink* sink = sink_;
    sink_ = nullptr;
    auto cut = [this, sink] { sink->disconnect(this); };
    if (sink->thread() == QThread::currentThread())
        cut();
    else
        QMetaObject::invokeMethod(sink, cut, Qt::BlockingQueuedConnection);
}

void CameraSession::attachSink(QVideoSink* sink) {
    sink_ = sink;
    connect(sink, &QVideoSink::videoFrameChanged, this, &CameraSession::onFrame, Qt::DirectConnection);
}

void CameraSession::stop() {
    noFrames_.stop();
    detachSink();
    if (camera_) {
        camera_->disconnect(this);
        camera_->stop();
    }
    // stop() may run inside a signal of these objects: they go once it returns.
    if (capture_) {
        capture_->setCamera(nullptr);
        capture_->setVideoSink(nullptr);
        capture_.release()->deleteLater();
    }
    if (camera_) camera_.release()->deleteLater();
    if (ownSink_) ownSink_.release()->deleteLater();
    {
        QMutexLocker lock(&frameLock_);
        newest_ = QVideoFrame();
    }
    if (!outlines_.isEmpty()) {
        outlines_.clear();
        emit outlinesChanged();
    }
}

void CameraSession::abandonCamera() {
    // A camera pipeline that sends nothing may not answer a stop either (Qt
    // 6.4 with GStreamer waits on it for ever): it is let go, not torn down,
    // so the window and the program stay usable.
    noFrames_.stop();
    detachSink();
    if (camera_) camera_->disconnect(this);
    (void)capture_.release();
    (void)camera_.release();
    (void)ownSink_.release();
}

void CameraSession::resume() {
    seen_.clear();
    reader_->setPaused(false);
    emit readingChanged(true);
}

QVideoFrame CameraSession::newestFrame() const {
    QMutexLocker lock(&frameLock_);
    return newest_;
}

// Called on whatever thread the sink delivers on.
void CameraSession::onFrame(const QVideoFrame& delivered) {
    // Through PipeWire (Qt 6.4's GStreamer backend, pipewiresrc), the buffer
    // of a camera's first frame may be taken back while the stream settles,
    // before the frame reaches us: touching it crashed one start in four here.
    // The first frames of a camera are dark or unsettled anyway.
    if (fromCamera_ && ++delivered_ <= kSettlingFrames) return;
    // The backend's buffer is only sure while this call lasts.
    const QVideoFrame frame = ownedCopy(delivered);
    if (!frame.isValid()) return;
    reader_->offer(frame);
    bool queue = false;
    {
        QMutexLocker lock(&frameLock_);
        newest_ = frame;
        ++framesShown_;
        queue = !frameQueued_;
        frameQueued_ = true;
    }
    if (queue)
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    QMutexLocker lock(&frameLock_);
                    frameQueued_ = false;
                }
                if (camera_) noFrames_.start(kStalledMs); // a camera that stops sending has failed too
                emit frameReady();
            },
            Qt::QueuedConnection);
}

void CameraSession::onReading(const CameraReading& reading) {
    if (!reading.deep || reading.frame >= outlineFrame_) {
        // A deep reading of an older frame lists its symbols but draws nothing.
        if (reading.frame >= outlineFrame_) {
            outlineFrame_ = reading.frame;
            if (!(outlines_.isEmpty() && reading.symbols.isEmpty())) {
                outlines_ = reading.symbols;
                outlineSize_ = reading.size;
                emit outlinesChanged();
            }
        }
    }
    if (!reading.error.isEmpty() && reading.symbols.isEmpty()) {
        // A frame the reader cannot read is a format the backend gave but we cannot use.
        if (sink_)
            fail(CameraSessionText::tr("摄像头“%1”给出的画面无法读取：%2")
                     .arg(device_.description(), reading.error));
        return;
    }
    if (reader_->paused()) return;
    for (const CameraSymbol& s : reading.symbols) {
        if (!seen_.sighted(s.text, clock_.elapsed())) continue;
        delays_.push_back(steadyMicroseconds() - reading.offeredUs);
        emit symbolRead(s.text, QDateTime::currentDateTime());
        if (stopAtFirst_) {
            reader_->setPaused(true);
            emit readingChanged(false);
            return;
        }
    }
}

void CameraSession::onCamerasChanged() {
    if (device_.isNull() || !camera_) return;
    for (const QCameraDevice& c : QMediaDevices::videoInputs())
        if (c.id() == device_.id()) return;
    fail(CameraSessionText::tr("摄像头“%1”已断开").arg(device_.description()));
}

void CameraSession::fail(const QString& message) {
    stop();
    emit failed(message);
}
