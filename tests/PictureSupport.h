#pragma once
// Pictures for tests: engine 1's symbol of a text, and a picture's file bytes.

#include "QrEncoder.h"
#include "Text.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

// Engine 1's picture of text at level Q, side x side pixels.
inline QImage engine1Picture(const QString& text, int side) {
    const auto bmp = qr::createQrPicture(text::toGb(text), "Q", side, side);
    return QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
}

// The bytes Qt's writer gives for picture in format ("png", "jpg", "bmp"),
// at quality (-1: the writer's default).
inline QByteArray pictureBytes(const QImage& picture, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, quality);
    return bytes;
}
