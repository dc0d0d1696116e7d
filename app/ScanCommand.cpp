#include "ScanCommand.h"

#include "CameraSession.h"
#include "CommandText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>

const cli::CommandSpec kScanSpec{
    "scan",
    "",
    QT_TRANSLATE_NOOP("CommandText", "从摄像头识别二维码"),
    QT_TRANSLATE_NOOP("CommandText",
                      "打开摄像头，把每个新的二维码（最近几秒内没有见过的内容）的文本写到标准输出，每个一行"
                      "（反斜杠、TAB、CR、LF 写作 \\\\、\\t、\\r、\\n），直到按 Ctrl+C。消息写到标准错误。"),
    {
        {{"camera"},
         "ID",
         QT_TRANSLATE_NOOP("CommandText",
                           "摄像头：--list 列出的编号、序号（从 0 起）或名称；默认为系统默认的摄像头")},
        {{"once"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "读到第一个二维码后退出")},
        {{"json"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "每个二维码一行 JSON：text、time、camera")},
        {{"list"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "列出摄像头（编号 TAB 名称）后退出")},
    },
    0,
    0,
    QT_TRANSLATE_NOOP(
        "CommandText",
        "退出状态：0 --once 读到了二维码，或 --list；1 摄像头出错或没有摄像头；2 用法错误；130 Ctrl+C。"),
};

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

} // namespace

int scanCommand(const QStringList& args, const cli::Io& io) {
    QCommandLineParser parser;
    if (const std::optional<int> done = cli::parse(kScanSpec, args, io, parser)) return *done;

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
    const auto previous = std::signal(SIGINT, onInterrupt);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (interrupted) QCoreApplication::exit(128 + SIGINT);
    });
    poll.start(50);
    if (!session.start(camera)) {
        std::signal(SIGINT, previous);
        return kExitFailure;
    }
    cli::tell(io, CommandText::tr("正在从 %1 识别（Ctrl+C 结束）").arg(camera.description()));
    const int exitCode = QCoreApplication::exec();
    std::signal(SIGINT, previous);
    // For bench/camera.sh: what the run cost and how fast symbols came.
    if (qEnvironmentVariableIsSet("QRTOOL_CAMERA_STATS")) {
        const CameraReader::Counts c = session.reader().counts();
        std::vector<qint64> delays = session.listingDelays();
        std::sort(delays.begin(), delays.end());
        std::fprintf(
            io.err, "stats: frames %llu read %llu dropped %llu deep %llu symbols %zu median_delay_ms %.1f\n",
            static_cast<unsigned long long>(session.framesShown()), static_cast<unsigned long long>(c.read),
            static_cast<unsigned long long>(c.dropped), static_cast<unsigned long long>(c.deep),
            delays.size(), delays.empty() ? 0.0 : delays[delays.size() / 2] / 1000.0);
    }
    session.stop();
    return exitCode != kExitSuccess ? exitCode : status;
}
