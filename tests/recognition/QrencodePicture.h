#pragma once
// Symbols drawn from libqrencode's modules: pictures made by an encoder
// independent of ours, for the recognition tests.

#include <QImage>
#include <QPainter>
#include <qrencode.h>

// The symbol as a grey picture of `module` pixels a module, 4-module quiet zone.
inline QImage qrencodePicture(const QRcode& code, int module) {
    const int size = (code.width + 8) * module;
    QImage picture(size, size, QImage::Format_Grayscale8);
    picture.fill(255);
    QPainter p(&picture);
    for (int y = 0; y < code.width; ++y)
        for (int x = 0; x < code.width; ++x)
            if (code.data[y * code.width + x] & 1) p.fillRect((x + 4) * module, (y + 4) * module, module, module, Qt::black);
    return picture;
}
