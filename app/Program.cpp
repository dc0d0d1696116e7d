// The program module's entry, called by the qrtool program file: a headless
// command, or the main window (with picture files to recognise).

#include "CommandText.h"
#include "Commands.h"
#include "EncoderError.h"
#include "Language.h"
#include "MainWindow.h"
#include "Startup.h"
#include "Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << text::fromArgument(argv[i]); // every byte kept (Text.h)
    return args;
}

// Headless runs keep standard error for the program's own messages.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || message.startsWith("QStandardPaths:")) return;
    // The picture readers' own warnings about a damaged file ("Corrupt JPEG
    // data", libtiff's): the file's row or line already says what failed.
    if (context.category && (qstrncmp(context.category, "qt.gui.imageio", 14) == 0 ||
                             qstrncmp(context.category, "qt.imageformats", 15) == 0))
        return;
    cli::printLine(stderr, message);
}

QString noDisplayMessage(char* program);
QString fatalStartMessage;
bool displayNamed(int argc, char* argv[]);

int runHeadless(int argc, char* argv[]) {
    // A reader that went away (`qrtool ... | head`) ends the run quietly.
    std::signal(SIGPIPE, SIG_DFL);
    const QStringList args = argumentsOf(argc, argv);
    int status;
    // Help and version need no application, unless their texts are to be
    // translated (which needs one for its translators).
    if (runsWithoutApplication(args) && !language::localeIsEnglish()) {
        status = runCommand(args);
    } else if (args.value(0) == "decode" && args.contains("--clipboard")) {
        // The clipboard belongs to the display: the one command that needs it.
        if (!displayNamed(argc, argv)) {
            cli::printLine(stderr, noDisplayMessage(argv[0]));
            return 1;
        }
        qInstallMessageHandler(quietHandler);
        QGuiApplication app(argc, argv);
        language::install(language::Choice::System);
        startUp();
        status = runCommand(args);
    } else if (drawsText(args)) {
        // Text is drawn with the system's fonts, which the picture toolkit
        // reaches through a platform: the offscreen one needs no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietHandler);
        QGuiApplication app(argc, argv);
        startUp();
        status = runCommand(args);
    } else {
        qInstallMessageHandler(quietHandler);
        QCoreApplication app(argc, argv);
        language::install(language::Choice::System);
        startUp();
        status = runCommand(args);
    }
    return cli::finishOutput(status);
}

// Said before any application runs (or when the window's cannot start), in the
// locale's language: an English text needs an application for its translator.
QString noDisplayMessage(char* program) {
    std::optional<QCoreApplication> app;
    int count = 1;
    char* arguments[] = {program, nullptr};
    if (language::localeIsEnglish() && !QCoreApplication::instance()) {
        app.emplace(count, arguments);
        language::install(language::Choice::System);
    }
    return CommandText::tr("qrtool: 没有可用的显示（DISPLAY 或 WAYLAND_DISPLAY），无法打开窗口；"
                           "命令行用法见 qrtool --help");
}

// True when Qt is told which platform to use, or a display is there to try.
bool displayNamed(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrncmp(argv[i], "-platform=", 10) == 0) return true;
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// While the window's application starts: a platform that cannot start (a
// display that does not answer) ends the process with our message, not a core.
void startHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        cli::printLine(stderr, fatalStartMessage);
        std::fflush(stderr);
        ::_exit(1);
    }
    if (type == QtDebugMsg || type == QtInfoMsg || qstrncmp(context.category, "qt.qpa", 6) == 0) return;
    cli::printLine(stderr, message);
}

// The window: Qt takes its own options (-platform, -style, ...) from the
// arguments; the first remaining one, a picture file, is recognised as a drop.
// With camera (`qrtool --camera`), the camera window opens over it as well.
int runWindow(int argc, char* argv[], bool camera) {
    fatalStartMessage = noDisplayMessage(argv[0]);
    if (!displayNamed(argc, argv)) {
        cli::printLine(stderr, fatalStartMessage);
        return 1;
    }
    qInstallMessageHandler(startHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    setUpDesktopApplication(app);
    startUp();
    QStringList files = app.arguments().mid(1);
    files.removeAll(QStringLiteral("--camera"));
    for (const QString& f : files)
        if (f.startsWith("-")) {
            cli::printLine(stderr, CommandText::tr("qrtool: 未知的选项 %1").arg(f));
            return kExitUsage;
        }
    MainWindow window;
    installGuiReportSink(window.dialogs());
    window.show();
    if (camera) QTimer::singleShot(0, &window, [&window] { window.openCameraWindow(); });
    if (!files.isEmpty()) {
        const QString first = QFileInfo(files.first()).absoluteFilePath();
        QTimer::singleShot(0, &window, [&window, first] { window.recognizeDropped(first); });
    }
    const int status = app.exec();
    qr::setReportSink(nullptr); // the window's dialogs go with it
    return status;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int qrtoolMain(int argc, char* argv[]) {
    // Pictures of a megabyte are made and dropped for every symbol: keep freed
    // memory for reuse instead of returning it to the system each time, which
    // costs a page fault per page on the next picture.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Qt 6.4's FFmpeg media backend garbles camera frames: GStreamer's, unless
    // the user chose one.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    const bool camera = argumentsOf(argc, argv).value(0) == QStringLiteral("--camera");
    if (!camera && wantsCommand(argumentsOf(argc, argv))) return runHeadless(argc, argv);
    return runWindow(argc, argv, camera);
}
