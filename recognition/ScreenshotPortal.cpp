/*
 * Asks the desktop portal's Screenshot method over D-Bus and turns its asynchronous Response
 * signal into a single finished() signal. request checks the bus; ask subscribes to the predicted
 * request path, sends the call and starts the timer; the call's reply either confirms that path or
 * names another one to listen on. onResponse retries once interactively on answer 2, then checks
 * the file's location and reads it. finish sets done_, so a timeout, an error reply and a late
 * response cannot emit twice. Tests swap the bus address and timeout through function-local
 * statics.
 */
#include "ScreenshotPortal.h"

#include "BoundedPicture.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct ScreenshotPortalText {
    Q_DECLARE_TR_FUNCTIONS(ScreenshotPortalText)
};

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr std::chrono::milliseconds kDefaultTimeout{60'000}; // room for a permission dialog

QString& testBusAddress() {
    static QString address;
    return address;
}
// Zero means no override; timeout() then falls back to the default.
std::chrono::milliseconds& testTimeout() {
    static std::chrono::milliseconds timeout{0};
    return timeout;
}

QString cannot(const QString& why) {
    return ScreenshotPortalText::tr("无法截取屏幕：%1").arg(why);
}

// The canonical root gets a "/" appended, so "/tmpfoo" does not count as inside "/tmp"; a root of
// "/" stays as is. An empty folder (an unset variable) never matches.
bool inside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && path.startsWith(root == "/" ? root : root + "/");
}

} // namespace

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland" ||
           QGuiApplication::platformName() == "wayland";
}

// The named connection is reused by connectToBus; setPortalBusForTests drops it first so that a
// new address takes effect.
QDBusConnection portalBus() {
    static const QString name = QStringLiteral("qrtool-portal-test");
    if (testBusAddress().isEmpty()) return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(testBusAddress(), name);
}

void setPortalBusForTests(const QString& address) {
    QDBusConnection::disconnectFromBus(QStringLiteral("qrtool-portal-test"));
    testBusAddress() = address;
}

void setPortalTimeoutForTests(std::chrono::milliseconds timeout) { testTimeout() = timeout; }

std::chrono::milliseconds ScreenshotPortal::timeout() {
    return testTimeout().count() > 0 ? testTimeout() : kDefaultTimeout;
}

QString untrustedScreenshotLocation(const QString& localPath) {
    // The canonical path follows symlinks, so a link inside /tmp is judged by its target. An empty
    // answer means accepted.
    const QString real = QFileInfo(localPath).canonicalFilePath();
    if (real.isEmpty()) return {}; // missing: reading it says so
    const QStringList folders{QDir::tempPath(), QStringLiteral("/tmp"), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)};
    for (const QString& folder : folders)
        if (inside(real, folder)) return {};
    return ScreenshotPortalText::tr("截屏服务给出的文件不在临时文件夹或图片文件夹中（%1）").arg(localPath);
}

ScreenshotPortal::ScreenshotPortal(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Whole seconds shown as a fraction: 1500 ms reads 1.5.
        finish({}, cannot(ScreenshotPortalText::tr("桌面截屏服务在 %1 秒内没有回答。")
                              .arg(timeout().count() / 1000.0)));
    });
}

void ScreenshotPortal::request() {
    if (!bus_.isConnected()) {
        finish({}, cannot(ScreenshotPortalText::tr("没有可用的桌面截屏服务（无法连接会话总线）。")));
        return;
    }
    ask(false);
}

void ScreenshotPortal::ask(bool interactive) {
    interactive_ = interactive;
    // The request object's path is known before the call, so the answer cannot
    // arrive before we listen for it.
    const QString token = QStringLiteral("qrtool%1").arg(QRandomGenerator::global()->generate());
    // The portal derives the handle from the unique bus name without its colon, dots made
    // underscores: ":1.42" becomes "1_42".
    QString sender = bus_.baseService().mid(1);
    sender.replace('.', '_');
    listen(kPath + "/request/" + sender + "/" + token);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenshot, QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), interactive},
                              {QStringLiteral("modal"), true}};
    // An empty parent-window identifier, then the options.
    call << QString() << options;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, static_cast<int>(timeout().count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        // The watcher is still deleted when the request already finished.
        if (done_) return;
        if (reply.isError()) {
            finish(
                {},
                cannot(
                    ScreenshotPortalText::tr("没有可用的桌面截屏服务（%1）。").arg(reply.error().message())));
            return;
        }
        // Older portals choose the path themselves.
        if (const QString handle = reply.value().path(); handle != requestPath_) listen(handle);
    });
    // Each ask restarts the timer, so the interactive retry gets a full timeout of its own.
    timer_.start(timeout());
}

void ScreenshotPortal::listen(const QString& path) {
    stopListening();
    requestPath_ = path;
    // An empty service name accepts the signal from any sender.
    bus_.connect(QString(), path, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

void ScreenshotPortal::stopListening() {
    if (requestPath_.isEmpty()) return;
    bus_.disconnect(QString(), requestPath_, kRequest, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap)));
    requestPath_.clear();
}

void ScreenshotPortal::onResponse(uint response, const QVariantMap& results) {
    if (done_) return;
    timer_.stop();
    stopListening();
    // A second 2, on the interactive request, falls through to the failure message below.
    if (response == 2 && !interactive_) { // the desktop wants to ask the user
        ask(true);
        return;
    }
    if (response != 0) {
        // 1 means refused or cancelled; any other nonzero answer is a failure.
        finish({}, cannot(response == 1 ? ScreenshotPortalText::tr("截屏请求被拒绝或取消。")
                                        : ScreenshotPortalText::tr("桌面截屏服务未能完成截屏。")));
        return;
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        finish(
            {},
            cannot(ScreenshotPortalText::tr("截屏服务没有给出本地文件（%1）。").arg(uri.toDisplayString())));
        return;
    }
    const QString path = uri.toLocalFile();
    if (const QString why = untrustedScreenshotLocation(path); !why.isEmpty()) {
        // Appends the closing full stop to the location message.
        finish({}, cannot(why + ScreenshotPortalText::tr("。")));
        return;
    }
    PictureRead read = readPictureFile(path);
    if (read.image.isNull()) {
        finish({}, cannot(ScreenshotPortalText::tr("截屏图片无法读取：%1（%2）。").arg(read.error, path)));
        return;
    }
    finish(read.image, {});
}

// The guard makes finish safe to reach from several paths; only the first call emits.
void ScreenshotPortal::finish(const QImage& picture, const QString& message) {
    if (done_) return;
    done_ = true;
    timer_.stop();
    stopListening();
    emit finished(picture, message);
}
