// A stand-in for the desktop portal's Screenshot interface, run by the tests on
// a private session bus:
//   portal_standin MODE [URI]
// MODE answer: answers every request with URI; refuse: answers "cancelled" (1);
// dialog-first: answers "other" (2) to a request without a dialog and URI to an
// interactive one; silent: never answers; error: the call itself fails.
// Each request is logged on standard output as "interactive=0|1".

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

class ScreenshotService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    ScreenshotService(QString mode, QString uri) : mode_(std::move(mode)), uri_(std::move(uri)) {}

public slots:
    QDBusObjectPath Screenshot(const QString& /*parent*/, const QVariantMap& options) {
        const bool interactive = options.value("interactive").toBool();
        std::printf("interactive=%d\n", interactive ? 1 : 0);
        std::fflush(stdout);
        if (mode_ == "error") {
            sendErrorReply(QDBusError::AccessDenied, "not allowed here");
            return {};
        }
        QString sender = message().service().mid(1);
        sender.replace('.', '_');
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + options.value("handle_token").toString();
        uint response = 0;
        if (mode_ == "refuse") response = 1;
        if (mode_ == "dialog-first" && !interactive) response = 2;
        if (mode_ != "silent") {
            QVariantMap results;
            if (response == 0) results["uri"] = uri_;
            // The answer comes after the call returns, as from a real portal.
            QTimer::singleShot(50, this, [path, response, results] {
                QDBusMessage signal = QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
                signal << response << results;
                QDBusConnection::sessionBus().send(signal);
            });
        }
        return QDBusObjectPath(path);
    }

private:
    QString mode_, uri_;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    ScreenshotService portal(argv[1], argc > 2 ? QString::fromUtf8(argv[2]) : QString());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/portal/desktop", &portal, QDBusConnection::ExportAllSlots)) return 3;
    if (!bus.registerService("org.freedesktop.portal.Desktop")) return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "PortalStandIn.moc"
