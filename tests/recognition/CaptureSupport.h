#pragma once
// Helpers for the tests on a real X screen: let the event loop run, show a
// symbol in a window, find the capture window the main window opened.

#include "CaptureWindow.h"
#include "QrEncoder.h"
#include "Text.h"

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

inline QImage symbolPicture(const QString& text, int side = 300) {
    const auto bmp = qr::createQrPicture(text::toGb(text), "Q", side, side);
    return QImage::fromData(bmp.data(), static_cast<int>(bmp.size()));
}

// A borderless window at a logical place showing the symbol of text.
inline std::unique_ptr<QLabel> showSymbol(const QString& text, QPoint at, QScreen* screen = nullptr) {
    auto label = std::make_unique<QLabel>();
    label->setWindowFlags(Qt::FramelessWindowHint);
    if (screen) label->setScreen(screen);
    label->setPixmap(QPixmap::fromImage(symbolPicture(text)));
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

inline bool onXScreen() { return QGuiApplication::platformName() == "xcb"; }
