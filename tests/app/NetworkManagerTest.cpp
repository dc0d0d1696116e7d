// Joining a Wi-Fi network: the call NetworkManager gets, on a private bus with
// a stand-in answering for it.

#include "ContentActions.h"
#include "PortalBus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// networkmanager_standin on the bus; the calls it logged.
class StandInNetworkManager {
  public:
    StandInNetworkManager(const PrivateBus& bus, const QString& mode) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(QRTOOL_BINARY_DIR "/networkmanager_standin"), {mode});
        ready_ = process_.waitForStarted(5000) && process_.waitForReadyRead(5000) &&
                 process_.readLine().trimmed() == "ready";
    }
    ~StandInNetworkManager() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool ready() const { return ready_; }
    // Drains output until 100 ms pass with nothing new, then parses each complete line as one
    // logged call. Lines that are not JSON become empty objects. seen_ keeps every call parsed so
    // far, so each call of calls() returns the whole history.
    std::vector<QJsonObject> calls() {
        while (process_.waitForReadyRead(100)) {
        }
        while (process_.canReadLine())
            seen_.push_back(QJsonDocument::fromJson(process_.readLine()).object());
        return seen_;
    }

  private:
    QProcess process_;
    std::vector<QJsonObject> seen_;
    bool ready_ = false;
};

} // namespace

// SetUp points the code under test at this test's private bus, and TearDown clears that setting
// with an empty address.
class NetworkManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        setNetworkManagerBusForTests(bus.address());
    }
    void TearDown() override { setNetworkManagerBusForTests({}); }

    // Joins and waits for the answer.
    std::pair<bool, QString> join(const WifiNetwork& network) {
        // If spinUntil returns before the callback fires, answer stays empty and join reports the
        // pair (false, "no answer").
        std::optional<std::pair<bool, QString>> answer;
        QObject context;
        joinNetwork(network, &context, [&](bool ok, const QString& message) { answer.emplace(ok, message); });
        spinUntil([&] { return answer.has_value(); });
        return answer.value_or(std::pair{false, QStringLiteral("no answer")});
    }

    PrivateBus bus;
};

TEST_F(NetworkManagerTest, NothingIsAskedUntilJoinIsCalled) {
    EXPECT_FALSE(networkManagerRunning()); // no stand-in yet: no 连接 button
    StandInNetworkManager manager(bus, "accept");
    ASSERT_TRUE(manager.ready());
    EXPECT_TRUE(networkManagerRunning());
    EXPECT_TRUE(manager.calls().empty());
}

TEST_F(NetworkManagerTest, AddsAndActivatesTheNetworkAsRead) {
    StandInNetworkManager manager(bus, "accept");
    ASSERT_TRUE(manager.ready());
    // The SSID and password contain ';', ':' and non-ASCII text, so the values must reach
    // NetworkManager unchanged and not be split or escaped.
    const auto [ok, message] = join({"家里;的网络", "WPA", "p;ss:wd", true});
    EXPECT_TRUE(ok) << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("正在连接 Wi-Fi “家里;的网络”"));
    const auto calls = manager.calls();
    ASSERT_EQ(calls.size(), 1u);
    const QJsonObject call = calls[0];
    EXPECT_EQ(call["connection"].toObject()["type"].toString(), "802-11-wireless");
    EXPECT_EQ(call["802-11-wireless"].toObject()["ssid"].toString(), QStringLiteral("家里;的网络"));
    EXPECT_TRUE(call["802-11-wireless"].toObject()["hidden"].toBool());
    EXPECT_EQ(call["802-11-wireless-security"].toObject()["key-mgmt"].toString(), "wpa-psk");
    EXPECT_EQ(call["802-11-wireless-security"].toObject()["psk"].toString(), "p;ss:wd");
    // "/" for both the device and the specific object leaves the choice to NetworkManager.
    EXPECT_EQ(call["device"].toString(), "/"); // NetworkManager picks the device
    EXPECT_EQ(call["specific"].toString(), "/");
}

TEST_F(NetworkManagerTest, OpenNetworkCarriesNoSecurity) {
    StandInNetworkManager manager(bus, "accept");
    ASSERT_TRUE(manager.ready());
    EXPECT_TRUE(join({"Cafe", "nopass", "", false}).first);
    const auto calls = manager.calls();
    ASSERT_EQ(calls.size(), 1u);
    // A "nopass" network must send no security group at all, not an empty one.
    EXPECT_FALSE(calls[0].contains("802-11-wireless-security"));
}

TEST_F(NetworkManagerTest, RefusalIsSaidWithItsReason) {
    StandInNetworkManager manager(bus, "refuse");
    ASSERT_TRUE(manager.ready());
    const auto [ok, message] = join({"Net", "WPA", "pw", false});
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.contains(QStringLiteral("无法连接 Wi-Fi “Net”"))) << message.toStdString();
    EXPECT_TRUE(message.contains("No suitable device")) << message.toStdString();
}
