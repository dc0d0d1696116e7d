#pragma once
// Camera frames made here, for the tests and the benchmark: a grey scene with a
// QR symbol (libqrencode's, an encoder independent of ours) placed, turned and
// mirrored at will, in the pixel formats cameras give.

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstring>
#include <qrencode.h>

struct SymbolPlacement {
    QByteArray text;                          // UTF-8; empty: no symbol in the scene
    int module = 6;                           // pixels a module
    QPointF centre{0.5, 0.5};                 // in parts of the scene's width and height
    double angle = 0;                         // degrees, clockwise
    bool mirrored = false;                    // seen in a mirror (left and right swapped)
    int dark = 30, light = 225, ground = 150; // module and page tones
};

// A scene of size with the symbol on a mid-grey ground (blank when text is empty).
inline QImage syntheticScene(QSize size, const SymbolPlacement& s) {
    QImage scene(size, QImage::Format_Grayscale8);
    scene.fill(s.ground);
    if (s.text.isEmpty()) return scene;
    QRcode* code = QRcode_encodeString(s.text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    const int side = (code->width + 8) * s.module;
    QImage symbol(side, side, QImage::Format_Grayscale8);
    symbol.fill(s.light);
    {
        QPainter p(&symbol);
        for (int y = 0; y < code->width; ++y)
            for (int x = 0; x < code->width; ++x)
                if (code->data[y * code->width + x] & 1)
                    p.fillRect((x + 4) * s.module, (y + 4) * s.module, s.module, s.module,
                               QColor(s.dark, s.dark, s.dark));
    }
    QRcode_free(code);
    if (s.mirrored) symbol = symbol.mirrored(true, false);
    QPainter p(&scene);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(s.centre.x() * size.width(), s.centre.y() * size.height());
    p.rotate(s.angle);
    p.drawImage(QPointF(-side / 2.0, -side / 2.0), symbol);
    return scene;
}

// The grey scene as a camera frame of the given pixel format (chroma neutral),
// stamped with timeUs. Format_Jpeg holds a JPEG file of the scene.
inline QVideoFrame cameraFrame(const QImage& grey, QVideoFrameFormat::PixelFormat format,
                               qint64 timeUs = -1) {
    using F = QVideoFrameFormat;
    QVideoFrame frame(F(grey.size(), format));
    frame.map(QVideoFrame::WriteOnly);
    const int w = grey.width(), h = grey.height();
    for (int plane = 0; plane < frame.planeCount(); ++plane)
        std::memset(frame.bits(plane), 128, static_cast<size_t>(frame.mappedBytes(plane)));
    uchar* bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    for (int y = 0; y < h; ++y) {
        const uchar* src = grey.constScanLine(y);
        uchar* row = bits + static_cast<ptrdiff_t>(y) * stride;
        switch (format) {
        case F::Format_YUYV:
            for (int x = 0; x < w; ++x)
                row[2 * x] = src[x];
            break;
        case F::Format_UYVY:
            for (int x = 0; x < w; ++x)
                row[2 * x + 1] = src[x];
            break;
        case F::Format_RGBX8888:
        case F::Format_BGRA8888:
            for (int x = 0; x < w; ++x)
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = src[x], row[4 * x + 3] = 255;
            break;
        case F::Format_Jpeg:
            break;
        default: // planar: the first plane is the luma
            std::memcpy(row, src, static_cast<size_t>(w));
        }
    }
    if (format == F::Format_Jpeg) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        grey.save(&buffer, "JPG", 95);
        std::memset(bits, 0, static_cast<size_t>(frame.mappedBytes(0)));
        std::memcpy(bits, jpeg.constData(),
                    static_cast<size_t>(std::min<qsizetype>(jpeg.size(), frame.mappedBytes(0))));
    }
    frame.unmap();
    if (timeUs >= 0) frame.setStartTime(timeUs);
    return frame;
}
