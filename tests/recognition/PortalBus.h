#pragma once
// A private session bus (a dbus-daemon of the test's own) and the stand-in
// screenshot portal on it (portal_standin, built beside the tests).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

class PrivateBus {
public:
    PrivateBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        // If the daemon prints no address within 5 s, address_ stays empty, which callers check.
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

class StandInPortal {
public:
    StandInPortal(const PrivateBus& bus, const QString& mode, const QString& uri = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(QRTOOL_BINARY_DIR "/portal_standin"), {mode, uri});
        ready_ = process_.waitForStarted(5000) && process_.waitForReadyRead(5000) &&
                 process_.readLine().trimmed() == "ready";
    }
    ~StandInPortal() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;
    bool ready() const { return ready_; }
    // The requests seen so far, as "interactive=0" or "interactive=1".
    QStringList requests() {
        // Waits until 100 ms pass with no new output, then keeps every complete line, so each call
        // returns all requests seen since start.
        while (process_.waitForReadyRead(100)) {
        }
        while (process_.canReadLine()) seen_ << QString::fromUtf8(process_.readLine()).trimmed();
        return seen_;
    }

private:
    QProcess process_;
    QStringList seen_;
    bool ready_ = false;
};

// Runs the event loop until done() or the deadline; true when done.
template <typename F> bool spinUntil(F done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // done() is checked once more, so a condition that comes true during the last slice still
    // counts.
    return done();
}
