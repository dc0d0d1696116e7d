/*
 * Builds the camera window around one CameraSession: a top row to choose the camera, the mirror
 * and the reading mode, a preview widget that paints the session's newest frame with the outlines
 * of its newest reading, a list of symbols read, and a status line. The session's signals drive
 * the window: frameReady and outlinesChanged repaint the preview, symbolRead fills the list, and
 * failed and readingChanged set the status. refreshCameras fills the chooser while refreshing_ is
 * set, so its own index changes neither save the setting nor restart the camera. startChosen then
 * starts whichever device the chooser names, and closing the window stops the session.
 */
#include "CameraWindow.h"

#include "SettingsStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <functional>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct CameraWindowText {
    Q_DECLARE_TR_FUNCTIONS(CameraWindowText)
};
// Settings key holding the chosen camera's id: refreshCameras reads it only while the chooser is
// still empty, and picking a camera writes it.
const QString kCameraKey = QStringLiteral("摄像头");
} // namespace

// The camera picture, fitted into the widget, mirrored when asked, with the
// outlines of the newest reading over it.
class CameraView : public QWidget {
  public:
    CameraView(CameraSession& session, QWidget* parent) : QWidget(parent), session_(session) {
        setMinimumSize(320, 240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // draw fills the whole rectangle black before anything else, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setMirrored(bool m) {
        mirrored_ = m;
        update();
    }
    bool mirrored() const { return mirrored_; }
    void setMessage(const QString& message) {
        message_ = message;
        update();
    }
    // Public so that renderPreview paints an image through the same code as paintEvent. Without a
    // valid frame it shows message_, or the opening notice while message_ is empty.
    void draw(QPainter& p) {
        p.fillRect(rect(), Qt::black);
        const QVideoFrame frame = session_.newestFrame();
        if (!frame.isValid()) {
            p.setPen(Qt::white);
            p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                       message_.isEmpty() ? CameraWindowText::tr("正在打开摄像头…") : message_);
            return;
        }
        const QImage picture = frame.toImage();
        // Keeps the picture's aspect and centres it: a 640×480 frame in an 800×400 widget scales
        // to 533×400 and starts at x = (800 − 533) / 2 = 133.5, y = 0.
        const QSize size = picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
        // Frame pixels to widget pixels, mirrored about the picture's middle.
        QTransform toView;
        toView.translate(target.left(), target.top());
        toView.scale(target.width() / picture.width(), target.height() / picture.height());
        // Applied after the scaling: shift by the picture width, then flip x, so frame x becomes
        // width − x, and x = 0 lands on the right edge of the target.
        if (mirrored_) {
            toView.translate(picture.width(), 0);
            toView.scale(-1, 1);
        }
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(toView);
        p.drawImage(QPointF(0, 0), picture);
        p.restore();
        // Outlines are in the pixels of the frame that was read, which may differ from the frame
        // shown now. An empty size means no reading yet, and returning here also avoids dividing
        // by zero below.
        const QSize readSize = session_.outlineFrameSize();
        if (readSize.isEmpty()) return;
        // Maps the read frame onto the shown picture before toView: read at 1280×720 and shown at
        // 640×360 gives a factor of 0.5 on each axis.
        QTransform fromRead = QTransform::fromScale(double(picture.width()) / readSize.width(),
                                                    double(picture.height()) / readSize.height()) *
                              toView;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 220, 80), 3));
        for (const CameraSymbol& s : session_.outlines())
            if (s.corners.size() == 4) p.drawPolygon(fromRead.map(s.corners));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        draw(p);
    }

  private:
    CameraSession& session_;
    bool mirrored_ = false;
    QString message_;
};

// session_ is built with the reader options before any widget, because CameraView keeps a
// reference to it.
CameraWindow::CameraWindow(QWidget* parent, CameraReader::Options options, bool startCamera)
    : QWidget(parent, Qt::Window), session_(options) {
    setWindowTitle(CameraWindowText::tr("摄像头识别"));
    // The window frees itself once closed; closeEvent stops the session first.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 560);

    cameras_ = new QComboBox(this);
    cameras_->setObjectName("摄像头");
    cameras_->setMinimumContentsLength(16);
    cameras_->setAccessibleName(CameraWindowText::tr("摄像头"));
    mirror_ = new QCheckBox(CameraWindowText::tr("镜像"), this);
    mode_ = new QComboBox(this);
    mode_->addItems({CameraWindowText::tr("持续识别"), CameraWindowText::tr("识别到第一个就停止")});
    mode_->setAccessibleName(CameraWindowText::tr("识别方式"));
    resume_ = new QPushButton(CameraWindowText::tr("继续识别"), this);
    // Shown only once readingChanged reports that reading has stopped.
    resume_->setVisible(false);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(CameraWindowText::tr("摄像头："), this));
    top->addWidget(cameras_, 1);
    top->addWidget(mirror_);
    top->addWidget(mode_);
    top->addWidget(resume_);

    view_ = new CameraView(session_, this);
    list_ = new QListWidget(this);
    list_->setObjectName("识别结果");
    list_->setMinimumWidth(220);
    list_->setToolTip(CameraWindowText::tr("单击或按回车：放入主窗口"));
    list_->setAccessibleName(CameraWindowText::tr("识别到的二维码"));
    list_->setAccessibleDescription(list_->toolTip());
    auto* middle = new QHBoxLayout;
    middle->addWidget(view_, 3);
    middle->addWidget(list_, 1);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(status_);

    connect(&session_, &CameraSession::frameReady, view_, qOverload<>(&QWidget::update));
    connect(&session_, &CameraSession::outlinesChanged, view_, qOverload<>(&QWidget::update));
    connect(&session_, &CameraSession::symbolRead, this, &CameraWindow::onSymbol);
    connect(&session_, &CameraSession::failed, this, &CameraWindow::onFailed);
    connect(&session_, &CameraSession::readingChanged, this, [this](bool reading) {
        resume_->setVisible(!reading);
        status_->setText(reading ? CameraWindowText::tr("正在识别")
                                 : CameraWindowText::tr("已识别到二维码，识别已停止"));
    });
    connect(resume_, &QPushButton::clicked, &session_, &CameraSession::resume);
    connect(mirror_, &QCheckBox::toggled, view_, &CameraView::setMirrored);
    // Index 1 is the stop-at-first entry. setStopAtFirst selects it by index, so the session is
    // always told through this connection.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this](int i) { session_.setStopAtFirst(i == 1); });
    connect(cameras_, &QComboBox::currentIndexChanged, this, [this] {
        // While refreshCameras refills the list, the index changes come from that refill. They
        // must neither overwrite the stored choice nor restart the camera.
        if (refreshing_) return;
        SettingsStore::write(kCameraKey, cameras_->currentData().toString());
        startChosen();
    });
    connect(list_, &QListWidget::itemClicked, this, &CameraWindow::chooseRow);
    // Return and the keypad Enter both choose the current row. WidgetShortcut keeps them to the
    // times the list has focus.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, list_, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this,
                &CameraWindow::chooseRow);
    // Listed before anything watches the list: Qt 6.4's GStreamer backend says
    // the list changed while it is first made, from inside the call that lists.
    refreshCameras();
    // Queued, so the handler runs later from the event loop rather than inside the call that
    // emitted the signal.
    auto* devices = new QMediaDevices(this);
    connect(
        devices, &QMediaDevices::videoInputsChanged, this,
        [this] {
            // Read before the refill. Only a session with no camera, or with no frame yet, is
            // restarted (for example a camera plugged in while the no-camera message shows); a
            // working camera is left alone.
            const bool idle = session_.camera().isNull() || !session_.newestFrame().isValid();
            refreshCameras();
            if (idle) startChosen();
        },
        Qt::QueuedConnection);
    // With startCamera false the session stays idle until a camera is chosen.
    if (startCamera) startChosen();
}

CameraWindow::~CameraWindow() = default;

// Keeps the current choice by id across refills; on the first fill, with the chooser empty, it
// uses the stored id instead. An id no longer listed falls back to index 0, the first camera
// listed.
void CameraWindow::refreshCameras() {
    refreshing_ = true;
    const QString current =
        cameras_->count() ? cameras_->currentData().toString() : SettingsStore::read(kCameraKey);
    cameras_->clear();
    for (const QCameraDevice& c : availableCameras())
        cameras_->addItem(c.description(), QString::fromUtf8(c.id()));
    const int index = cameras_->findData(current);
    cameras_->setCurrentIndex(index >= 0 ? index : 0);
    refreshing_ = false;
}

// With no cameras it stops the session and shows noCameraMessage in both the preview and the
// status. Otherwise it ticks the mirror for front-facing cameras, which replaces the user's
// setting on each start. It also clears the view message so the opening notice shows until frames
// arrive. A failed start reports through failed and onFailed.
void CameraWindow::startChosen() {
    if (cameras_->count() == 0) {
        session_.stop();
        onFailed(noCameraMessage());
        return;
    }
    const QCameraDevice device = findCamera(cameras_->currentData().toString());
    mirror_->setChecked(device.position() == QCameraDevice::FrontFace);
    view_->setMessage(QString());
    status_->setText(CameraWindowText::tr("正在识别：%1").arg(device.description()));
    session_.start(device);
}

// The row shows the time and the text with newlines turned into spaces. The full text goes in
// UserRole, which chooseRow and listedTexts read. New rows go on top and become current, so Enter
// picks the newest. The status shows at most the first 80 characters.
void CameraWindow::onSymbol(const QString& text, const QDateTime& when) {
    auto* item = new QListWidgetItem(when.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                                     QString(text).replace('\n', QStringLiteral(" ")));
    item->setData(Qt::UserRole, text);
    item->setToolTip(text);
    list_->insertItem(0, item);
    list_->setCurrentRow(0);
    status_->setText(CameraWindowText::tr("已识别：%1").arg(text.left(80)));
}

void CameraWindow::onFailed(const QString& message) {
    view_->setMessage(message);
    status_->setText(message);
}

void CameraWindow::chooseRow() {
    // Reads the current row for both the click and the shortcuts; nothing happens when no row is
    // current.
    if (QListWidgetItem* item = list_->currentItem()) emit chosen(item->data(Qt::UserRole).toString());
}

QStringList CameraWindow::listedTexts() const {
    QStringList texts;
    for (int i = 0; i < list_->count(); ++i)
        texts << list_->item(i)->data(Qt::UserRole).toString();
    return texts;
}

QString CameraWindow::statusText() const {
    return status_->text();
}
bool CameraWindow::mirrored() const {
    return view_->mirrored();
}
void CameraWindow::setMirrored(bool mirrored) {
    mirror_->setChecked(mirrored);
}
void CameraWindow::setStopAtFirst(bool stop) {
    mode_->setCurrentIndex(stop ? 1 : 0);
}

QImage CameraWindow::renderPreview() {
    // Same size as the view, painted by draw just as on screen; the black fill covers every pixel
    // of the uninitialised image.
    QImage image(view_->size(), QImage::Format_RGB32);
    QPainter p(&image);
    view_->draw(p);
    return image;
}

void CameraWindow::closeEvent(QCloseEvent* event) {
    // Stops the camera before the window deletes itself.
    session_.stop();
    event->accept();
}

QWidget* newCameraWindow(QWidget* parent, const std::function<void(const QString&)>& chosen) {
    auto* window = new CameraWindow(parent);
    // window is the context, so the connection ends when the window is destroyed. The window uses
    // the default options and starts its camera at once; showing it is left to the caller.
    QObject::connect(window, &CameraWindow::chosen, window, chosen);
    return window;
}
