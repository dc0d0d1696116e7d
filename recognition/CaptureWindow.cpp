#include "CaptureWindow.h"

#include "CaptureRegion.h"
#include "Dialogs.h"
#include "Files.h"
#include "Paths.h"
#include "Recognizer.h"
#include "ScreenshotPortal.h"
#include "VendorLibrary.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <optional>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct CaptureWindowText {
    Q_DECLARE_TR_FUNCTIONS(CaptureWindowText)
};
const QColor kOutline(255, 80, 128);
}

CaptureWindow::CaptureWindow(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), dialogs_(dialogs) {
    setObjectName("画板2");
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &CaptureWindow::tick);
}

void CaptureWindow::start() {
    QTimer::singleShot(200, this, [this] {
        if (!isWaylandSession()) {
            if (!freeze()) cancel();
            return;
        }
        auto* portal = new ScreenshotPortal(portalBus(), this);
        connect(portal, &ScreenshotPortal::finished, this, [this, portal](const QImage& picture, const QString& message) {
            portal->deleteLater();
            fromPortal(picture, message);
        });
        portal->request();
    });
}

void CaptureWindow::fromPortal(const QImage& picture, const QString& message) {
    // The portal pictures the whole desktop: it covers every screen.
    DesktopPicture desktop = desktopFromPicture(picture, desktopScreens());
    if (desktop.isNull()) {
        dialogs_.information(message.isEmpty() ? CaptureWindowText::tr("无法截取屏幕。") : message);
        cancel();
        return;
    }
    showDesktop(std::move(desktop));
}

bool CaptureWindow::freeze() {
    DesktopPicture desktop = grabDesktop();
    if (desktop.isNull()) {
        dialogs_.information(
            CaptureWindowText::tr("无法截取屏幕：当前桌面不允许程序读取屏幕画面（例如纯 Wayland 会话）。"));
        return false;
    }
    showDesktop(std::move(desktop));
    return true;
}

void CaptureWindow::showDesktop(DesktopPicture desktop) {
    desktop_ = std::move(desktop);
    // Cover the device rectangle of every screen, in the primary screen's
    // logical units (Qt keeps a screen's top-left corner in device pixels).
    QScreen* primary = QGuiApplication::primaryScreen();
    const double f = primary ? primary->devicePixelRatio() : 1.0;
    const QPoint origin = primary ? primary->geometry().topLeft() : QPoint();
    const QRect& d = desktop_.device;
    setGeometry(QRect(origin + QPoint(qRound((d.x() - origin.x()) / f), qRound((d.y() - origin.y()) / f)),
                      QSize(qRound(d.width() / f), qRound(d.height() / f))));
    show();
    raise();
    activateWindow();
    setFocus();
}

void CaptureWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The frozen picture is in device pixels; the widget in logical ones.
    p.drawImage(rect(), desktop_.picture);
    if (tracking_) {
        p.setPen(QPen(kOutline, 1));
        p.setBrush(Qt::NoBrush);
        // From picture pixels to the widget's.
        const double k = double(width()) / std::max(1, desktop_.picture.width());
        const QRectF r = QRectF(desktop_.toPicture(start_), desktop_.toPicture(current_)).normalized();
        p.drawRect(QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k));
    }
}

void CaptureWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressAt(QCursor::pos());
    else if (event->button() == Qt::RightButton) cancel();
}

void CaptureWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && tracking_) releaseAt(QCursor::pos());
}

void CaptureWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) cancel();
    else QWidget::keyPressEvent(event);
}

void CaptureWindow::closeEvent(QCloseEvent* event) {
    // Closed by the window manager (or anything else) before a release: the
    // capture is cancelled, and the main window must still come back.
    if (!done_) {
        done_ = true;
        timer_.stop();
        emit finished();
    }
    event->accept();
}

void CaptureWindow::pressAt(QPoint position) {
    if (done_) return;
    start_ = current_ = position;
    tracking_ = true;
    timer_.start();
}

void CaptureWindow::tick() {
    current_ = QCursor::pos();
    update();
}

QImage CaptureWindow::shown() const {
    QImage image = desktop_.picture.convertToFormat(QImage::Format_RGB32);
    if (tracking_) {
        // One logical pixel wide, as the window draws it.
        const double scale = double(desktop_.picture.width()) / std::max(1, width());
        QPainter p(&image);
        p.setPen(QPen(kOutline, scale));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(desktop_.toPicture(start_), desktop_.toPicture(current_)).normalized());
    }
    return image;
}

void CaptureWindow::releaseAt(QPoint position) {
    if (done_) return;
    done_ = true;
    timer_.stop();
    const QImage screenNow = shown(); // what the screen shows: the frozen picture and the last outline
    const QRect region = captureRegion(desktop_.toPicture(start_), desktop_.toPicture(position), screenNow.size());

    // A private folder of this process: never beside the program, never shared.
    const std::string temporary = paths::temporaryFile("bmp001.jpg");
    if (!region.isEmpty() && !temporary.empty()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        screenNow.copy(region).save(&buffer, "BMP"); // a bitmap, whatever the name says
        files::writeFileAtomic(temporary, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    hide();
    emit finished();
    if (temporary.empty()) {
        dialogs_.information(CaptureWindowText::tr("无法截取屏幕：无法建立临时文件夹。"));
        close();
        return;
    }
    if (region.isEmpty()) {
        // A click without a drag: there is nothing to read.
        emit failed(CaptureWindowText::tr("未选取区域：请按住鼠标左键拖出包含二维码的矩形。"));
        close();
        return;
    }
    std::optional<Recognition> result;
    try {
        result = recognizeFile(temporary);
    } catch (const LibraryUnavailable& e) {
        dialogs_.information(QString::fromUtf8(e.what()));
    }
    files::removeFile(temporary);
    if (result) {
        if (result->code >= 1)
            emit recognised(result->text);
        else
            emit failed(result->text);
    }
    close();
}

void CaptureWindow::cancel() {
    if (done_) return;
    done_ = true;
    timer_.stop();
    hide();
    emit finished();
    close();
}

