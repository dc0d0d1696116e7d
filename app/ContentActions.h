#pragma once
// What the content line under the content box does with a text it recognised:
// joining a Wi-Fi network through NetworkManager (on the system bus, over
// D-Bus), and the contact file. Opening links, mail, calls, messages and places
// goes through QDesktopServices in the window.

#include "ContentKind.h"

#include <QDBusConnection>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <functional>

class QObject;

// NetworkManager's connection settings, a{sa{sv}}.
using NetworkSettings = QMap<QString, QVariantMap>;

// The settings that join the network: "connection", "802-11-wireless" and,
// unless it is open, "802-11-wireless-security" (wpa-psk, sae or WEP key 0).
NetworkSettings networkManagerSettings(const WifiNetwork& network);

// True when NetworkManager can join a network of this security (open, WEP,
// WPA/WPA2 personal, WPA3 SAE); false for enterprise and unknown kinds.
bool networkManagerCanJoin(const WifiNetwork& network);

// The bus NetworkManager is on: the system bus, or the test's private bus.
QDBusConnection networkManagerBus();
void setNetworkManagerBusForTests(const QString& address);

// True when NetworkManager runs (its name is on the bus).
bool networkManagerRunning();

// Asks NetworkManager to add the network as a connection and activate it (on
// any suitable device). Nothing is stored until this is called; done(ok,
// message) is called on context's thread when the answer comes, message being
// "正在连接 …" or why it failed.
void joinNetwork(const WifiNetwork& network, QObject* context, std::function<void(bool, QString)> done);

// The .vcf file's bytes (UTF-8, CR LF line ends) for a contact read from
// text: a vCard as it came, with every field it holds; a MeCard as a vCard 3.0.
QByteArray contactFile(const QString& text, const Contact& contact);
