#pragma once
// Helpers for the tests on a real X screen: let the event loop run, show a
// symbol in a window, find the capture window the main window opened.

#include "PictureSupport.h"
#include "CaptureWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <memory>

inline void settle(int ms = 300) {
    for (int i = 0; i < ms / 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// A borderless window at a logical place showing the symbol of text.
inline std::unique_ptr<QLabel> showSymbol(const QString& text, QPoint at, QScreen* screen = nullptr) {
    auto label = std::make_unique<QLabel>();
    label->setWindowFlags(Qt::FramelessWindowHint);
    if (screen) label->setScreen(screen);
    label->setPixmap(QPixmap::fromImage(engine1Picture(text, 300)));
    label->setGeometry(QRect(at, QSize(300, 300)));
    label->show();
    settle();
    return label;
}

// The visible capture window, once the main window has opened it.
inline CaptureWindow* openCapture(int waitMs = 3000) {
    for (int waited = 0; waited <= waitMs; waited += 50) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<CaptureWindow*>(w); c && c->isVisible()) return c;
        settle(50);
    }
    return nullptr;
}

// A drag over the capture window from press to release, as a user makes it.
inline void dragOver(CaptureWindow* capture, QPoint press, QPoint release) {
    capture->pressAt(press);
    settle(120); // a few timer ticks draw the outline
    capture->releaseAt(release);
    settle();
}

inline bool onXScreen() { return QGuiApplication::platformName() == "xcb"; }
