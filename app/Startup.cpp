#include "Startup.h"

#include "Dialogs.h"
#include "EncoderError.h"
#include "Files.h"
#include "LibraryImages.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

void dropVendorLibraries() {
    const std::string dir = files::runDirectory();
    for (const LibraryImage& image : libraryImages()) {
        const std::string path = files::joinPath(dir, image.fileName);
        if (!files::exists(path)) files::writeFileAtomic(path, image.bytes);
    }
}

void startUp() {
    dropVendorLibraries();
    qr::warmUpTables();
}

void installGuiReportSink(Dialogs& dialogs) {
    qr::setReportSink([&dialogs](const std::string& title, const std::string& text) {
        const QString t = QString::fromStdString(title), m = QString::fromStdString(text);
        QObject* gui = QApplication::instance();
        if (!gui || QThread::currentThread() == gui->thread()) {
            dialogs.error(t, m);
        } else {
            QMetaObject::invokeMethod(gui, [&dialogs, t, m] { dialogs.error(t, m); }, Qt::BlockingQueuedConnection);
        }
    });
}
