// Process entry: with arguments, a headless command; without, the main window.

#include "Commands.h"
#include "EncoderError.h"
#include "MainWindow.h"
#include "Startup.h"

#include <cstdio>
#include <malloc.h>

#include <QApplication>
#include <QGuiApplication>

namespace {
// Headless runs keep standard error for the program's own messages.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || message.startsWith("QStandardPaths:")) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char* argv[]) {
    // Pictures of a megabyte are made and dropped for every symbol: keep freed
    // memory for reuse instead of returning it to the system each time, which
    // costs a page fault per page on the next picture.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    if (argc > 1) {
        // Headless: pictures are drawn off screen, no display is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietHandler);
        QGuiApplication app(argc, argv);
        startUp();
        QStringList args = app.arguments();
        args.removeFirst();
        return runCommand(args);
    }
    QApplication app(argc, argv);
    setUpDesktopApplication(app);
    startUp();
    MainWindow window;
    installGuiReportSink(window.dialogs());
    window.show();
    const int status = app.exec();
    qr::setReportSink(nullptr); // the window's dialogs go with it
    return status;
}
