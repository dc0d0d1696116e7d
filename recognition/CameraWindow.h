#pragma once
// 摄像头识别: a live camera picture with an outline over every symbol found, a
// camera chooser (remembered in the settings), a mirror switch and the list of
// symbols read, each with its time. Clicking one, or Enter on it, hands its
// text on (chosen). The reading itself is CameraSession's.

#include "CameraSession.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class CameraView;

class CameraWindow : public QWidget {
    Q_OBJECT
  public:
    // options: the reader's, for tests; a camera starts at once (the
    // remembered one, else the first) unless startCamera is false.
    explicit CameraWindow(QWidget* parent = nullptr, CameraReader::Options options = {},
                          bool startCamera = true);
    ~CameraWindow() override;

    CameraSession& session() { return session_; }
    // The texts listed, newest first, and the line shown below the picture.
    QStringList listedTexts() const;
    QString statusText() const;
    bool mirrored() const;
    void setMirrored(bool mirrored);
    // 识别到第一个就停止 (true) or 持续识别 (false, the default).
    void setStopAtFirst(bool stop);
    // The preview as painted (for tests).
    QImage renderPreview();

  signals:
    // A listed symbol was clicked or Enter pressed on it.
    void chosen(const QString& text);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void refreshCameras();
    void startChosen();
    void onSymbol(const QString& text, const QDateTime& when);
    void onFailed(const QString& message);
    void chooseRow();

    CameraSession session_;
    CameraView* view_ = nullptr;
    QComboBox* cameras_ = nullptr;
    QCheckBox* mirror_ = nullptr;
    QComboBox* mode_ = nullptr;
    QPushButton* resume_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
    bool refreshing_ = false;
};

// A camera window (a top-level window over parent) whose chosen texts go to
// chosen: what the camera module gives the main window.
QWidget* newCameraWindow(QWidget* parent, const std::function<void(const QString&)>& chosen);
