// A stand-in for NetworkManager's AddAndActivateConnection, run by the tests on
// a private bus:
//   networkmanager_standin MODE
// MODE accept: answers with a connection and an active connection; refuse:
// the call fails as NetworkManager fails it for a missing device.
// Each call is logged on standard output as one JSON object: the settings it
// received (byte arrays as text) and the device and specific object paths.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using Settings = QMap<QString, QVariantMap>;
Q_DECLARE_METATYPE(Settings)

class NetworkManager : public QDBusVirtualObject {
  public:
    explicit NetworkManager(QString mode) : mode_(std::move(mode)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "AddAndActivateConnection" || message.arguments().size() != 3) return false;
        Settings settings;
        message.arguments().at(0).value<QDBusArgument>() >> settings;
        QJsonObject logged;
        for (auto group = settings.cbegin(); group != settings.cend(); ++group) {
            QJsonObject fields;
            for (auto f = group->cbegin(); f != group->cend(); ++f)
                fields[f.key()] = f->typeId() == QMetaType::QByteArray ? QString::fromUtf8(f->toByteArray())
                                                                       : QJsonValue::fromVariant(*f);
            logged[group.key()] = fields;
        }
        logged["device"] = message.arguments().at(1).value<QDBusObjectPath>().path();
        logged["specific"] = message.arguments().at(2).value<QDBusObjectPath>().path();
        std::printf("%s\n", QJsonDocument(logged).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        if (mode_ == "refuse") {
            connection.send(message.createErrorReply("org.freedesktop.NetworkManager.UnknownDevice",
                                                     "No suitable device found for this connection"));
        } else {
            connection.send(message.createReply(
                {QVariant::fromValue(QDBusObjectPath("/org/freedesktop/NetworkManager/Settings/7")),
                 QVariant::fromValue(
                     QDBusObjectPath("/org/freedesktop/NetworkManager/ActiveConnection/3"))}));
        }
        return true;
    }

  private:
    QString mode_;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    qDBusRegisterMetaType<Settings>();
    NetworkManager manager(QString::fromUtf8(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject("/org/freedesktop/NetworkManager", &manager)) return 3;
    if (!bus.registerService("org.freedesktop.NetworkManager")) return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
