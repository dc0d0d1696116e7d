#pragma once
// A borderless full-screen window over a frozen picture of the screens: the user
// drags a rectangle, and the symbol inside it is recognised. Escape, the right
// button or closing the window cancels.

#include "DesktopPicture.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class Dialogs;

class CaptureWindow : public QWidget {
    Q_OBJECT
public:
    explicit CaptureWindow(Dialogs& dialogs, QWidget* parent = nullptr);

    // Waits 200 ms (the main window is hidden meanwhile), then freezes the
    // screens and shows the window: on X11 by grabbing them, in a Wayland session
    // through the desktop portal. Where no picture can be had, says why and ends.
    void start();
    // The press and the release, in logical screen coordinates.
    void pressAt(QPoint position);
    void releaseAt(QPoint position);
    // Ends without recognising anything; the main window comes back.
    void cancel();
    // The frozen picture (device pixels), for tests.
    const QImage& frozen() const { return desktop_.picture; }
    // Grabs every screen now and shows the window; false when it cannot.
    bool freeze();
    // Shows the window over the given picture of the desktop.
    void showDesktop(DesktopPicture desktop);

signals:
    // The text of the symbol found in the region, after finished().
    void recognised(const QString& text);
    // Why nothing was read (no region, no symbol: the decoder's message), after
    // finished().
    void failed(const QString& message);
    // The window is done; the main window may show again. Sent exactly once.
    void finished();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tick();
    void fromPortal(const QImage& picture, const QString& message);
    // The frozen picture with the outline as the last tick drew it.
    QImage shown() const;

    Dialogs& dialogs_;
    QTimer timer_;
    DesktopPicture desktop_;
    QPoint start_, current_; // logical screen coordinates
    bool tracking_ = false;
    bool done_ = false;
};
