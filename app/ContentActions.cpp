/*
 * Builds NetworkManager connection settings from a parsed Wi-Fi network and asks NetworkManager
 * over D-Bus to add and activate them, reporting the outcome later through a callback. It also
 * turns scanned text into a vCard file. networkManagerBus uses the system bus unless
 * setNetworkManagerBusForTests has set an address. joinNetwork registers the settings type before
 * marshalling it, and ties its watcher and handler to context, so the callback does not run once
 * context is destroyed.
 */
#include "ContentActions.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QRegularExpression>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct ContentActionsText {
    Q_DECLARE_TR_FUNCTIONS(ContentActionsText)
};

} // namespace

// Lets NetworkSettings travel in a QVariant as the D-Bus settings argument, which the registration
// in joinNetwork needs.
Q_DECLARE_METATYPE(NetworkSettings)

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kInterface = QStringLiteral("org.freedesktop.NetworkManager");

// Empty selects the system bus; only setNetworkManagerBusForTests changes it.
QString& testBusAddress() {
    static QString address;
    return address;
}

} // namespace

NetworkSettings networkManagerSettings(const WifiNetwork& w) {
    NetworkSettings s;
    // The SSID is sent as UTF-8 bytes, since NetworkManager takes it as a byte array.
    s["connection"] = QVariantMap{{"id", w.ssid}, {"type", QStringLiteral("802-11-wireless")}};
    QVariantMap wireless{{"ssid", w.ssid.toUtf8()}, {"mode", QStringLiteral("infrastructure")}};
    if (w.hidden) wireless["hidden"] = true;
    // Open networks get no security section and no "security" link in the wireless section.
    if (w.security == "nopass") {
        s["802-11-wireless"] = wireless;
        return s;
    }
    QVariantMap security;
    if (w.security == "WEP") {
        security["key-mgmt"] = QStringLiteral("none");
        security["wep-key0"] = w.password;
        // 5 or 13 ASCII, 10 or 26 hex digits are a key; anything else a passphrase.
        const qsizetype n = w.password.size();
        static const QRegularExpression hex("^[0-9A-Fa-f]+$");
        // For example, "abcde" (5 characters) or "0123456789" (10 hex digits) gives type 1, a key;
        // "secret12" (8) or a 10-character non-hex string gives type 2, a passphrase.
        const bool key = n == 5 || n == 13 || ((n == 10 || n == 26) && hex.match(w.password).hasMatch());
        security["wep-key-type"] = static_cast<uint>(key ? 1 : 2);
    } else {
        // Any value other than SAE, here WPA, uses wpa-psk.
        security["key-mgmt"] = w.security == "SAE" ? QStringLiteral("sae") : QStringLiteral("wpa-psk");
        security["psk"] = w.password;
    }
    wireless["security"] = QStringLiteral("802-11-wireless-security");
    s["802-11-wireless"] = wireless;
    s["802-11-wireless-security"] = security;
    return s;
}

// Other security values would fall into the WPA branch of networkManagerSettings.
bool networkManagerCanJoin(const WifiNetwork& w) {
    return w.security == "nopass" || w.security == "WEP" || w.security == "WPA" || w.security == "SAE";
}

QDBusConnection networkManagerBus() {
    static const QString name = QStringLiteral("qrtool-networkmanager-test");
    if (testBusAddress().isEmpty()) return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(testBusAddress(), name);
}

void setNetworkManagerBusForTests(const QString& address) {
    // Dropping the cached named connection makes the next networkManagerBus call connect to the
    // new address.
    QDBusConnection::disconnectFromBus(QStringLiteral("qrtool-networkmanager-test"));
    testBusAddress() = address;
}

bool networkManagerRunning() {
    const QDBusConnection bus = networkManagerBus();
    // value() waits synchronously for the bus daemon's answer.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

void joinNetwork(const WifiNetwork& network, QObject* context, std::function<void(bool, QString)> done) {
    qDBusRegisterMetaType<NetworkSettings>();
    QDBusConnection bus = networkManagerBus();
    if (!bus.isConnected()) {
        done(false, ContentActionsText::tr("无法连接 Wi-Fi：系统总线不可用"));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, "AddAndActivateConnection");
    // "/" for the device and the specific object lets NetworkManager choose them.
    call << QVariant::fromValue(networkManagerSettings(network)) << QVariant::fromValue(QDBusObjectPath("/"))
         << QVariant::fromValue(QDBusObjectPath("/"));
    // Joining waits for the user's keyring or a password agent at times.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120'000), context);
    const QString ssid = network.ssid;
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context, [watcher, ssid, done = std::move(done)] {
            watcher->deleteLater();
            // Only the error state of the reply, which carries the new connection paths, is used.
            const QDBusPendingReply<QDBusObjectPath, QDBusObjectPath> reply = *watcher;
            if (reply.isError())
                done(false,
                     ContentActionsText::tr("无法连接 Wi-Fi “%1”：%2").arg(ssid, reply.error().message()));
            else
                done(true, ContentActionsText::tr("正在连接 Wi-Fi “%1”").arg(ssid));
        });
}

QByteArray contactFile(const QString& text, const Contact& contact) {
    QString t = text.trimmed();
    if (t.startsWith(QChar(0xFEFF))) t.remove(0, 1);
    // Text that is not already a vCard is rebuilt from the parsed contact.
    if (!t.startsWith(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive)) return vcardText(contact).toUtf8();
    // CRLF is first reduced to LF so it isn't doubled; every line then ends in CRLF, as vCard
    // requires.
    t.replace("\r\n", "\n").replace('\r', '\n').replace('\n', "\r\n");
    return (t + "\r\n").toUtf8();
}
