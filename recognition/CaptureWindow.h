#pragma once
// A borderless full-screen window over a frozen picture of the screen: the user
// drags a rectangle, and the symbol inside it is recognised.

#include <QImage>
#include <QTimer>
#include <QWidget>

class Dialogs;

class CaptureWindow : public QWidget {
    Q_OBJECT
public:
    explicit CaptureWindow(Dialogs& dialogs, QWidget* parent = nullptr);

    // Waits 200 ms (the main window is hidden meanwhile), freezes the screen and
    // shows the window; where the screen cannot be grabbed, says so and ends.
    void start();
    // The press and the release, in logical screen coordinates.
    void pressAt(QPoint position);
    void releaseAt(QPoint position);
    // The frozen picture (device pixels), for tests.
    const QImage& frozen() const { return frozen_; }
    // Grabs the screen now and shows the window; false when it cannot.
    bool freeze();

signals:
    // The region's text (decoded content or a message), after finished().
    void recognised(const QString& text);
    // The window is done; the main window may show again.
    void finished();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tick();
    void end();
    // The frozen picture with the outline as the last tick drew it.
    QImage shown() const;

    Dialogs& dialogs_;
    QTimer timer_;
    QImage frozen_;
    QPoint start_, current_;
    bool tracking_ = false;
};
