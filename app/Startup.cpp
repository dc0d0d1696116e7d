#include "Startup.h"

#include "Dialogs.h"
#include "EncoderError.h"
#include "EncoderReport.h"
#include "Files.h"
#include "Language.h"
#include "LibraryImages.h"
#include "Paths.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMetaObject>
#include <QThread>

void dropVendorLibraries() {
    if (!paths::portable()) return;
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
        const QString t = report::title(title), m = report::text(text);
        QObject* gui = QApplication::instance();
        if (!gui || QThread::currentThread() == gui->thread()) {
            dialogs.error(t, m);
        } else {
            QMetaObject::invokeMethod(gui, [&dialogs, t, m] { dialogs.error(t, m); }, Qt::BlockingQueuedConnection);
        }
    });
}

QFont interfaceFont(const QFont& desktopFont) {
    QFont font(desktopFont);
    // Chinese fonts first: their Latin letters are narrow, as the original's were.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), desktopFont.family()});
    // The tightest caption of the windows: "生成logo二维码" in a check box 104
    // pixels wide, of which the box and its gap take up to 20. A font whose
    // Latin letters are wider steps down a pixel rather than cut it.
    const QString tightest = QCoreApplication::translate("MainWindow", "生成logo二维码");
    for (int px = kInterfacePixelSize; px >= kInterfacePixelSize - 2; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(tightest) <= 84) break;
    }
    return font;
}

void setUpDesktopApplication(QApplication& app) {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));

    QIcon icon;
    for (const char* size : {"48", "128", "256"})
        icon.addFile(QStringLiteral(":/icons/qrtool-%1.png").arg(QLatin1String(size)));
    app.setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopId), icon));

    // The language the user chose in 设置 > 语言, else the locale's; Qt's own
    // texts follow it.
    language::install(language::choiceFromSetting(SettingsStore::read(QString::fromUtf8(kLanguageKey))));

    app.setFont(interfaceFont(app.font()));
}
