#include "CaptureWindow.h"

#include "CaptureRegion.h"
#include "Dialogs.h"
#include "Files.h"
#include "Recognizer.h"
#include "VendorLibrary.h"

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
const QColor kOutline(255, 80, 128);
}

CaptureWindow::CaptureWindow(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), dialogs_(dialogs) {
    setObjectName("画板2");
    setAttribute(Qt::WA_DeleteOnClose);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &CaptureWindow::tick);
}

void CaptureWindow::start() {
    QTimer::singleShot(200, this, [this] {
        if (!freeze()) end();
    });
}

bool CaptureWindow::freeze() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap picture;
    if (screen && QGuiApplication::platformName() != "wayland") picture = screen->grabWindow(0);
    if (picture.isNull()) {
        dialogs_.information(QStringLiteral("无法截取屏幕：当前桌面不允许程序读取屏幕画面（例如纯 Wayland 会话）。"));
        return false;
    }
    frozen_ = picture.toImage();
    frozen_.setDevicePixelRatio(1.0);
    setGeometry(screen->geometry());
    show();
    raise();
    activateWindow();
    return true;
}

void CaptureWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The frozen picture is in device pixels; the widget in logical ones.
    p.drawImage(rect(), frozen_);
    if (tracking_) {
        p.setPen(QPen(kOutline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(start_, current_).normalized());
    }
}

void CaptureWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressAt(QCursor::pos());
}

void CaptureWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) releaseAt(QCursor::pos());
}

void CaptureWindow::pressAt(QPoint position) {
    start_ = current_ = position;
    tracking_ = true;
    timer_.start();
}

void CaptureWindow::tick() {
    current_ = QCursor::pos();
    update();
}

QImage CaptureWindow::shown() const {
    QImage image = frozen_.convertToFormat(QImage::Format_RGB32);
    if (tracking_) {
        const double scale = screen() ? screen()->devicePixelRatio() : 1.0;
        QPainter p(&image);
        p.setPen(QPen(kOutline, scale));
        p.setBrush(Qt::NoBrush);
        const QRect r = QRect(start_, current_).normalized();
        p.drawRect(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
    }
    return image;
}

void CaptureWindow::releaseAt(QPoint position) {
    timer_.stop();
    const QImage screenNow = shown(); // what the screen shows: the frozen picture and the last outline
    const double scale = screen() ? screen()->devicePixelRatio() : 1.0;
    const QPoint press(qRound(start_.x() * scale), qRound(start_.y() * scale));
    const QPoint release(qRound(position.x() * scale), qRound(position.y() * scale));
    const QRect region = captureRegion(press, release, screenNow.size());

    const std::string temporary = files::joinPath(files::runDirectory(), "bmp001.jpg");
    if (!region.isEmpty()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        screenNow.copy(region).save(&buffer, "BMP"); // a bitmap, whatever the name says
        files::writeFileAtomic(temporary, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    hide();
    emit finished();
    QString text;
    bool ok = true;
    try {
        text = RecognizeFile(QString::fromStdString(temporary));
    } catch (const LibraryUnavailable& e) {
        dialogs_.information(QString::fromUtf8(e.what()));
        ok = false;
    }
    files::removeFile(temporary);
    if (ok) emit recognised(text);
    close();
}

void CaptureWindow::end() {
    emit finished();
    close();
}
