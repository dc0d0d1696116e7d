#include "Canvas.h"

#include "SettingsStore.h"

#include <QImageReader>
#include <QPainter>

QImage makeCanvas() {
    QImage canvas(kCanvasSide, kCanvasSide, QImage::Format_RGB32);
    canvas.fill(kCanvasBackground);
    return canvas;
}

int logoOffset(double centre, int s) { return static_cast<int>(centre - s / 2.0); }

QImage loadLogo(int s) { return loadLogoFile(SettingsStore::read(QStringLiteral("logo地址")), s); }

QImage loadLogoFile(const QString& path, int s) {
    if (path.isEmpty() || path == QStringLiteral("空") || s <= 0) return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return {};
    // Decoded straight at the drawn size where the format allows it, so a huge
    // picture costs no more than a small one.
    reader.setScaledSize(QSize(s, s));
    return reader.read();
}

void drawResult(QImage& canvas, const PictureBytes& picture, int engine, bool logoOn, int s) {
    QPainter p(&canvas);
    p.fillRect(QRect(0, 0, kCanvasSide, kCanvasSide), Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage symbol = QImage::fromData(picture.data(), static_cast<int>(picture.size()));
    if (!symbol.isNull()) {
        const QRect target = engine == 1 ? QRect(-5, -5, 410, 410) : QRect(15, 15, 370, 370);
        p.drawImage(target, symbol);
    }
    if (logoOn) {
        const QImage logo = loadLogo(s);
        if (!logo.isNull()) {
            const int at = logoOffset(200, s);
            p.drawImage(QRect(at, at, s, s), logo);
        }
    }
}

void previewLogo(QImage& canvas, bool logoOn, int s) {
    if (!logoOn) return;
    QPainter p(&canvas);
    p.fillRect(QRect(0, 0, kCanvasSide, kCanvasSide), kCanvasBackground);
    const QImage logo = loadLogo(s);
    if (!logo.isNull()) {
        const int at = logoOffset(200, s);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(at, at, s, s), logo);
    }
}
