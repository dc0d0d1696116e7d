#pragma once
// A reading session on one camera, without any widget: the camera and its
// capture session, the frames for the preview, the reader, the symbols seen in
// the last few seconds, and a message in words for every way a camera fails.
// The camera window and `qrtool scan` both drive one; tests feed it frames
// through a video sink of their own (attachSink).

#include "CameraReader.h"
#include "CameraSeen.h"

#include <QCameraDevice>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QMediaDevices;

// The cameras there are now, the default one first.
QList<QCameraDevice> availableCameras();

// The camera whose id or description is name, or whose position in
// availableCameras() is name (from 0); a null device when none is.
QCameraDevice findCamera(const QString& name);

// What to say when no camera is listed: "未找到摄像头", or that video devices
// exist which this user may not open, naming the device and its group.
QString noCameraMessage();

// The message for a failure the camera backend reports (its own words in
// backendText) on the camera described as camera.
QString describeCameraError(const QString& backendText, const QString& camera);

// Why the video device node path cannot be opened by this user, naming its
// group ("" when it can be opened or does not exist).
QString devicePermissionProblem(const QString& path);

class CameraSession : public QObject {
    Q_OBJECT
  public:
    explicit CameraSession(CameraReader::Options options = {}, QObject* parent = nullptr);
    ~CameraSession() override;

    // Starts the camera; false (and failed() said) when it cannot be.
    bool start(const QCameraDevice& camera);
    // Frames from sink instead of a camera (a video file, a test's frames).
    void attachSink(QVideoSink* sink);
    void stop();
    const QCameraDevice& camera() const { return device_; }

    // Stop after the first new symbol (reading pauses until resume()).
    void setStopAtFirst(bool stop) { stopAtFirst_ = stop; }
    bool stopAtFirst() const { return stopAtFirst_; }
    void resume();
    bool reading() const { return !reader_->paused(); }

    // The newest frame, for the preview.
    QVideoFrame newestFrame() const;
    // The symbols of the newest reading, in its frame's pixels, and that frame's size.
    const QList<CameraSymbol>& outlines() const { return outlines_; }
    QSize outlineFrameSize() const { return outlineSize_; }

    CameraReader& reader() { return *reader_; }
    quint64 framesShown() const { return framesShown_; }
    // For every symbol listed: microseconds from the frame's arrival to the listing.
    const std::vector<qint64>& listingDelays() const { return delays_; }

  signals:
    // A new frame to show; at most one waits in the event queue.
    void frameReady();
    // The outlines changed.
    void outlinesChanged();
    // A symbol not seen in the last few seconds, and when it was read.
    void symbolRead(const QString& text, const QDateTime& when);
    // The camera failed; message in words. The session is stopped.
    void failed(const QString& message);
    // Reading paused after the first symbol (stop at first), or resumed.
    void readingChanged(bool reading);

  private:
    void onFrame(const QVideoFrame& frame);
    void onReading(const CameraReading& reading);
    void onCamerasChanged();
    void fail(const QString& message);
    void abandonCamera();
    // Disconnects the sink, on its own thread.
    void detachSink();

    std::unique_ptr<CameraReader> reader_;
    std::unique_ptr<QMediaCaptureSession> capture_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QVideoSink> ownSink_;
    std::unique_ptr<QMediaDevices> devices_;
    QPointer<QVideoSink> sink_;
    QCameraDevice device_;
    QTimer noFrames_;
    mutable QMutex frameLock_;
    QVideoFrame newest_;
    std::atomic<qint64> delivered_{0}; // frames the sink gave since the camera started
    std::atomic<bool> fromCamera_{false}; // the sink is the camera's (not a test's or a file's)
    bool frameQueued_ = false;
    std::atomic<quint64> framesShown_{0};
    QList<CameraSymbol> outlines_;
    QSize outlineSize_;
    quint64 outlineFrame_ = 0;
    RecentTexts seen_;
    std::vector<qint64> delays_;
    QElapsedTimer clock_;
    bool stopAtFirst_ = false;
};
