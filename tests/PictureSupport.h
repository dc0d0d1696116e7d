#pragma once
// Pictures for tests: engine 1's symbol of a text, and a picture's file bytes.

#include "QrEncoder.h"
#include "Text.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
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

// A progressive JPEG of text's symbol whose frame header (SOF2) claims
// width x height (0: the picture's own size): a real small progressive picture,
// so a decoder gets as far as the claim takes it.
inline QByteArray progressiveJpeg(const QString& text, int width = 0, int height = 0) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(engine1Picture(text, 300));
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0) return {};
    if (width > 0) {
        bytes[sof + 5] = char(height >> 8), bytes[sof + 6] = char(height & 255);
        bytes[sof + 7] = char(width >> 8), bytes[sof + 8] = char(width & 255);
    }
    return bytes;
}
