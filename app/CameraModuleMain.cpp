// The camera module's entries (CameraModule.h): the camera window, and `qrtool
// scan` as the module runs it (the command's description and options are the
// program's: ScanCommand.cpp).

#include "CameraModule.h"
#include "CameraSession.h"
#include "CameraWindow.h"
#include "CommandText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

// Written only by onInterrupt; volatile sig_atomic_t keeps the handler's single store defined, and
// the poll timer reads it from the event loop.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

// Runs inside the module: parses with the program's spec, picks a camera, then turns each
// symbolRead into one output line until once, a failure, Ctrl+C or a write error ends the Qt event
// loop.
int scan(const cli::CommandSpec& spec, const QStringList& args, const cli::Io& io) {
    QCommandLineParser parser;
    if (const std::optional<int> done = cli::parse(spec, args, io, parser)) return *done;

    // --list writes every camera as id TAB description and ends there; no cameras at all is a
    // failure.
    if (parser.isSet("list")) {
        QString lines;
        for (const QCameraDevice& c : availableCameras())
            lines += QString::fromUtf8(c.id()) + "\t" + c.description() + "\n";
        if (lines.isEmpty()) {
            cli::tell(io, noCameraMessage());
            return kExitFailure;
        }
        return cli::writeOut(io, lines) ? kExitSuccess : kExitFailure;
    }

    QCameraDevice camera;
    if (parser.isSet("camera")) {
        camera = findCamera(parser.value("camera"));
        if (camera.isNull()) {
            cli::tell(io, availableCameras().isEmpty()
                              ? noCameraMessage()
                              : CommandText::tr("没有摄像头 “%1”（qrtool scan --list 列出摄像头）")
                                    .arg(parser.value("camera")));
            return kExitFailure;
        }
    } else {
        // Without --camera the first camera listed is used.
        const QList<QCameraDevice> cameras = availableCameras();
        if (cameras.isEmpty()) {
            cli::tell(io, noCameraMessage());
            return kExitFailure;
        }
        camera = cameras.first();
    }

    const bool once = parser.isSet("once");
    const bool json = parser.isSet("json");
    CameraSession session;
    int status = kExitSuccess;
    // The lambdas capture locals by reference; they stay valid because exec below runs the whole
    // session inside this function.
    QObject::connect(&session, &CameraSession::symbolRead, [&](const QString& text, const QDateTime& when) {
        QByteArray line;
        if (json) {
            const QJsonObject o{
                {"text", text}, {"time", when.toString(Qt::ISODateWithMs)}, {"camera", camera.description()}};
            line = QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
        } else {
            line = (cli::escapeField(text) + "\n").toUtf8();
        }
        // Each line is flushed at once: a reader of the pipe acts on it while the camera goes on.
        if (!cli::writeOut(io, std::string_view(line.constData(), static_cast<size_t>(line.size()))) ||
            std::fflush(io.out) != 0) {
            status = kExitFailure;
            QCoreApplication::exit(status);
        } else if (once) {
            QCoreApplication::exit(kExitSuccess);
        }
    });
    QObject::connect(&session, &CameraSession::failed, [&](const QString& message) {
        cli::tell(io, message);
        status = kExitFailure;
        QCoreApplication::exit(kExitFailure);
    });
    session.setStopAtFirst(once);

    // Ctrl+C ends the run between frames, as zbarcam's does, with 128 + SIGINT.
    interrupted = 0;
    // The previous handler is kept and put back on both ways out, the start failure and the end of
    // exec.
    const auto previous = std::signal(SIGINT, onInterrupt);
    QTimer poll;
    // A signal handler may not call into Qt, so a 50 ms timer turns the flag into exit(128 +
    // SIGINT), which is 130 on Linux where SIGINT is 2.
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (interrupted) QCoreApplication::exit(128 + SIGINT);
    });
    poll.start(50);
    if (!session.start(camera)) {
        std::signal(SIGINT, previous);
        return kExitFailure;
    }
    cli::tell(
        io, CommandText::tr("正在从 %1 识别（Ctrl+C 结束）").arg(camera.description()));
    const int exitCode = QCoreApplication::exec();
    std::signal(SIGINT, previous);
    // For bench/camera.sh: what the run cost and how fast symbols came.
    if (qEnvironmentVariableIsSet("QRTOOL_CAMERA_STATS")) {
        const CameraReader::Counts c = session.reader().counts();
        // Sorted so delays[size / 2] is the median, the upper middle one for an even count (for 4
        // delays, the third); it is divided by 1000 for the figure printed as milliseconds.
        std::vector<qint64> delays = session.listingDelays();
        std::sort(delays.begin(), delays.end());
        std::fprintf(
            io.err, "stats: frames %llu read %llu dropped %llu deep %llu symbols %zu median_delay_ms %.1f\n",
            static_cast<unsigned long long>(session.framesShown()), static_cast<unsigned long long>(c.read),
            static_cast<unsigned long long>(c.dropped), static_cast<unsigned long long>(c.deep),
            delays.size(), delays.empty() ? 0.0 : delays[delays.size() / 2] / 1000.0);
    }
    session.stop();
    // The loop's own code wins when it is not success (130 after Ctrl+C); otherwise status carries
    // a failure the lambdas recorded, e.g. exec 0 with status 1 gives 1.
    return exitCode != kExitSuccess ? exitCode : status;
}

} // namespace

// Exported unmangled with default visibility so dlsym finds it by the plain name; the pointers are
// dereferenced unchecked, so callers must pass non-null ones.
extern "C" __attribute__((visibility("default"))) int qrtoolScanMain(const cli::CommandSpec* spec,
                                                                      const QStringList* args, const cli::Io* io) {
    return scan(*spec, *args, *io);
}

// Same export; *chosen is passed on by reference to newCameraWindow.
extern "C" __attribute__((visibility("default"))) QWidget*
qrtoolCameraWindow(QWidget* parent, const std::function<void(const QString&)>* chosen) {
    return newCameraWindow(parent, *chosen);
}
