#pragma once
// A picture of the whole desktop from the desktop portal
// (org.freedesktop.portal.Screenshot), for Wayland sessions where a program may
// not read the screen itself. Asks without a dialog first; when the desktop
// wants one (an answer other than "cancelled"), asks again interactively.

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>

// True in a Wayland session (WAYLAND_DISPLAY set), also when this program
// itself runs through XWayland.
bool isWaylandSession();

// The bus the portal is asked on: the session bus, unless a test named another.
QDBusConnection portalBus();
// Tests point the portal at a bus of their own ("" restores the session bus) and
// shorten the wait for each answer (0 restores the default).
void setPortalBusForTests(const QString& address);
void setPortalTimeoutForTests(std::chrono::milliseconds timeout);

// Where a portal may put its screenshot: the temporary folder, the runtime
// folder (document portal), the user's pictures folder. The real path of uri's
// file must lie inside one of them; otherwise the message says why.
QString untrustedScreenshotLocation(const QString& localPath);

class ScreenshotPortal : public QObject {
    Q_OBJECT
public:
    explicit ScreenshotPortal(QDBusConnection bus = portalBus(), QObject* parent = nullptr);

    // Starts the request; finished() follows exactly once, also on every failure.
    void request();

    // How long each request may wait for its answer.
    static std::chrono::milliseconds timeout();

signals:
    // The picture in device pixels, or a null picture and a message that says
    // why there is none (no portal, refused, no answer in time, unreadable file).
    void finished(const QImage& picture, const QString& message);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void ask(bool interactive);
    void listen(const QString& path);
    void stopListening();
    void finish(const QImage& picture, const QString& message);

    QDBusConnection bus_;
    QTimer timer_;
    QString requestPath_;
    bool interactive_ = false;
    bool done_ = false;
};
