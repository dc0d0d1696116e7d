/*
 * Turns picture bytes into a QImage and paints symbols and logos onto the 400 x 400 canvas.
 * Uncompressed 24-bit BMPs are converted row by row here, and everything else goes through Qt's
 * readers. Logo files are first read through files::readFile, capped at kMaxLogoBytes, then
 * decoded from memory by a QImageReader. loadLogoFile and logoFileProblem share the same cap and
 * reader setup, so a file that logoFileProblem passes also loads. drawResult and previewLogo both
 * repaint the whole canvas and then call drawLogo at centre 200.
 */
#include "Canvas.h"

#include "Files.h"
#include "Reasons.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <cerrno>
#include <cstring>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct CanvasText {
    Q_DECLARE_TR_FUNCTIONS(CanvasText)
};
// Shared by loadLogoFile and logoFileProblem; 64 * 1024 * 1024 = 67108864 bytes, the limit behind
// the "64 MiB" message.
constexpr std::size_t kMaxLogoBytes = 64u * 1024 * 1024;
// Little-endian read; p[3] is widened before the 24-bit shift so a top byte of 0x80 or more is not
// shifted into an int's sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
} // namespace

QImage pictureFromBytes(const PictureBytes& bytes) {
    // BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits, no compression.
    if (bytes.size() >= 54 && bytes[0] == 'B' && bytes[1] == 'M' && le32(&bytes[14]) == 40 && bytes[28] == 24 &&
        bytes[29] == 0 && le32(&bytes[30]) == 0) {
        // The header fields are unsigned on disk but signed in meaning: a negative height marks
        // rows stored top-down.
        const int32_t width = static_cast<int32_t>(le32(&bytes[18]));
        const int32_t signedHeight = static_cast<int32_t>(le32(&bytes[22]));
        const int32_t height = signedHeight < 0 ? -signedHeight : signedHeight;
        const uint32_t offset = le32(&bytes[10]);
        // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 =
        // 16.
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        // The 30000 caps keep stride * height small, so the sum cannot wrap and the check
        // guarantees every row lies inside the bytes.
        if (width > 0 && height > 0 && width <= 30000 && height <= 30000 &&
            offset + stride * static_cast<size_t>(height) <= bytes.size()) {
            // RGB32, the painter's fast format; symbol rows repeat, so a line equal
            // to the one before is copied rather than converted again.
            QImage image(width, height, QImage::Format_RGB32);
            // A failed allocation leaves the image null, which is returned as no picture.
            if (image.isNull()) return {};
            const uint8_t* previous = nullptr;
            for (int y = 0; y < height; ++y) {
                const int line = signedHeight > 0 ? height - 1 - y : y; // positive height: stored bottom-up
                const uint8_t* source = bytes.data() + offset + stride * static_cast<size_t>(line);
                auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
                // Raw source rows are compared, and on a match the already converted previous
                // scanline (4 bytes a pixel) is copied.
                if (previous && memcmp(previous, source, static_cast<size_t>(width) * 3) == 0) {
                    memcpy(target, image.constScanLine(y - 1), static_cast<size_t>(width) * 4);
                } else {
                    // BMP pixels are stored blue, green, red, while qRgb takes red first.
                    for (int x = 0; x < width; ++x)
                        target[x] = qRgb(source[3 * x + 2], source[3 * x + 1], source[3 * x]);
                }
                previous = source;
            }
            return image;
        }
    }
    // Anything that fails the checks above, including other BMP variants, falls to Qt's format
    // detection.
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}

QImage makeCanvas() {
    QImage canvas(kCanvasSide, kCanvasSide, QImage::Format_RGB32);
    canvas.fill(kCanvasBackground);
    return canvas;
}

void drawLogo(QPainter& painter, const QImage& logo, double centre, int s) {
    if (logo.isNull()) return;
    // With centre 200 and s 81, 200 - 40.5 = 159.5, truncated to 159.
    const int at = static_cast<int>(centre - s / 2.0);
    painter.drawImage(QRect(at, at, s, s), logo);
}

QImage loadLogoFile(const QString& path, int s) {
    // An empty path, the literal 空, or a non-positive side gives a null logo without touching the
    // disk.
    if (path.isEmpty() || path == QStringLiteral("空") || s <= 0) return {};
    // Read without waiting on a pipe or a device, and only a file of sane size.
    const auto bytes = files::readFile(path.toStdString(), kMaxLogoBytes);
    if (!bytes) return {};
    QByteArray data = QByteArray::fromStdString(*bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return {};
    // Decoded straight at the drawn size where the format allows it, so a huge
    // picture costs no more than a small one.
    reader.setScaledSize(QSize(s, s));
    return reader.read();
}

QString logoFileProblem(const QString& path) {
    const std::string fsPath = path.toStdString();
    // Checks run from the cheapest outward: existence, then directory, then read errors, then
    // decoding.
    if (path.isEmpty() || !files::exists(fsPath)) return CanvasText::tr("文件不存在");
    if (files::isDirectory(fsPath)) return CanvasText::tr("这是文件夹，不是图片文件");
    int error = 0;
    const auto bytes = files::readFile(fsPath, kMaxLogoBytes, &error);
    if (!bytes) {
        if (error == files::kNotRegularFile) return CanvasText::tr("不是普通文件");
        if (error == EFBIG) return CanvasText::tr("文件超过 64 MiB");
        return CanvasText::tr("无法读取：%1").arg(reasons::fromErrno(error));
    }
    QByteArray data = QByteArray::fromStdString(*bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return CanvasText::tr("不是可读取的图片");
    // A 40 x 40 decode proves the picture reads without paying for its full size.
    reader.setScaledSize(QSize(40, 40));
    if (reader.read().isNull()) return CanvasText::tr("图片无法读取（过大或已损坏）");
    return {};
}

void drawResult(QImage& canvas, const PictureBytes& picture, int engine, const QImage& logo, int s) {
    QPainter p(&canvas);
    // The whole canvas is whitened first so nothing from an earlier result or preview shows
    // through.
    p.fillRect(QRect(0, 0, kCanvasSide, kCanvasSide), Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage symbol = pictureFromBytes(picture);
    if (!symbol.isNull()) {
        // Engine 1 overshoots the canvas by 5 on every side, cropping its border; any other engine
        // is inset by 15.
        const QRect target = engine == 1 ? QRect(-5, -5, 410, 410) : QRect(15, 15, 370, 370);
        p.drawImage(target, symbol);
    }
    drawLogo(p, logo, 200, s);
}

void previewLogo(QImage& canvas, const QImage& logo, int s) {
    if (logo.isNull()) return;
    QPainter p(&canvas);
    p.fillRect(QRect(0, 0, kCanvasSide, kCanvasSide), kCanvasBackground);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawLogo(p, logo, 200, s);
}
