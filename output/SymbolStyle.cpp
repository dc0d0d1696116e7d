#include "SymbolStyle.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace {

// 72 points an inch over 25.4 millimetres an inch.
constexpr double kPointsPerMillimetre = 72 / 25.4;

QByteArray written(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failed write leaves the bytes empty, which is how every raster path of symbolFile reports
    // failure.
    if (!writer.write(picture)) bytes.clear();
    return bytes;
}

// A picture laid over white paper, as a viewer without transparency shows it.
QImage overWhite(const QImage& picture) {
    // A picture with no alpha channel is returned as it is; the resolution is copied so the print
    // size stays the same.
    if (!picture.hasAlphaChannel()) return picture;
    QImage paper(picture.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    paper.setDotsPerMeterX(picture.dotsPerMeterX());
    paper.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter p(&paper);
    p.drawImage(0, 0, picture);
    return paper;
}

QByteArray pdfOf(const qr::ByteMatrix& matrix, const SymbolStyle& style, const PrintSize& size, PdfPage page) {
    // The side is in points and modules may be fractional (wholeModules false), so the vector
    // modules keep the exact print size.
    const SymbolLayout layout =
        layoutSymbol(matrix.width(), style, size.sideMillimetres() * kPointsPerMillimetre, false);
    const QSizeF drawn = layout.size();
    QPageSize pageSize;
    switch (page) {
    case PdfPage::Symbol:
        pageSize = QPageSize(drawn, QPageSize::Point, QString(), QPageSize::ExactMatch);
        break;
    case PdfPage::A4: pageSize = QPageSize(QPageSize::A4); break;
    case PdfPage::Letter: pageSize = QPageSize(QPageSize::Letter); break;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("qrtool"));
        writer.setTitle(style.caption.isEmpty() ? QStringLiteral("QR") : style.caption);
        // At 72 dots an inch one painter unit is one point, the unit the layout was computed in.
        writer.setResolution(72); // one unit a point
        if (!writer.setPageSize(pageSize) || !writer.setPageMargins(QMarginsF(0, 0, 0, 0))) return {};
        QPainter painter;
        if (!painter.begin(&writer)) return {};
        const QSizeF pagePoints = pageSize.size(QPageSize::Point);
        paintSymbol(painter, matrix, style, layout,
                    QPointF((pagePoints.width() - drawn.width()) / 2, (pagePoints.height() - drawn.height()) / 2));
        painter.end();
    }
    return bytes;
}

} // namespace

std::optional<SymbolFormat> formatOfWord(const QString& word) {
    // Matching is case-insensitive, so "JPEG", "jpg" and "Jpeg" all give Jpeg.
    const QString w = word.toLower();
    if (w == "png") return SymbolFormat::Png;
    if (w == "jpg" || w == "jpeg") return SymbolFormat::Jpeg;
    if (w == "bmp") return SymbolFormat::Bmp;
    if (w == "svg") return SymbolFormat::Svg;
    if (w == "pdf") return SymbolFormat::Pdf;
    return std::nullopt;
}

std::optional<SymbolFormat> formatOfName(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    // A dot followed later by a slash belongs to a folder name: "out.d/qr" gives nothing, while
    // "qr.PNG" gives Png.
    if (dot < 0 || name.indexOf('/', dot) >= 0) return std::nullopt;
    return formatOfWord(name.mid(dot + 1));
}

QString formatExtension(SymbolFormat format) {
    switch (format) {
    case SymbolFormat::Png: return QStringLiteral("png");
    case SymbolFormat::Jpeg: return QStringLiteral("jpg");
    case SymbolFormat::Bmp: return QStringLiteral("bmp");
    case SymbolFormat::Svg: return QStringLiteral("svg");
    case SymbolFormat::Pdf: return QStringLiteral("pdf");
    }
    return {};
}

bool SymbolStyle::inverted() const {
    // Each colour is laid over white by its alpha and weighed 0.299/0.587/0.114. Fully transparent
    // counts as white, so white modules on a black background are inverted.
    const auto shown = [](const QColor& c) {
        // Laid over white, then weighed as the eye does.
        const double a = c.alphaF();
        return 0.299 * (c.redF() * a + 1 - a) + 0.587 * (c.greenF() * a + 1 - a) + 0.114 * (c.blueF() * a + 1 - a);
    };
    return shown(dark) > shown(light);
}

int PrintSize::sidePixels() const {
    // Example: 50 mm at 300 dpi gives 590.55, rounded to 591; the result is never below 1.
    if (millimetres <= 0) return pixels;
    return std::max(1, static_cast<int>(std::lround(millimetres / 25.4 * dpi)));
}

// The inverse when only pixels are given: 600 pixels at 300 dpi is 50.8 mm.
double PrintSize::sideMillimetres() const { return millimetres > 0 ? millimetres : pixels * 25.4 / dpi; }

SymbolLayout layoutSymbol(int width, const SymbolStyle& style, double side, bool wholeModules) {
    SymbolLayout layout;
    const int margin = std::clamp(style.margin, 0, kMaxMargin);
    // Example: 21 modules with margin 4 give 29 per side. At side 600 a module is floor(600/29) =
    // 20, the 20 pixels left over give offset 10, and module (0, 0) starts at 10 + 4 × 20 = 90.
    layout.modules = width + 2 * margin;
    layout.square = QRectF(0, 0, side, side);
    double offset = 0;
    if (wholeModules && side >= layout.modules) {
        layout.module = std::floor(side / layout.modules);
        offset = std::floor((side - layout.module * layout.modules) / 2);
    } else {
        layout.module = side / layout.modules;
    }
    layout.first = QPointF(offset + margin * layout.module, offset + margin * layout.module);
    if (!style.caption.isEmpty()) {
        // The font is captionSize, or a twelfth of the side but at least 6. The box is 1.6 times
        // that, rounded up for pictures, and sits directly under the square.
        const double font = style.captionSize > 0 ? style.captionSize : std::max(6.0, side / 12);
        double height = font * 1.6;
        if (wholeModules) height = std::ceil(height);
        layout.captionBox = QRectF(0, side, side, height);
    }
    if (!style.logo.isNull() && style.logoShare > 0) {
        // The logo is a centred square of logoShare of the whole side, quiet zone included,
        // snapped to whole pixels for pictures.
        const double s = wholeModules ? std::floor(side * style.logoShare) : side * style.logoShare;
        const double at = wholeModules ? std::trunc(side / 2 - s / 2) : side / 2 - s / 2;
        layout.logo = QRectF(at, at, s, s);
    }
    return layout;
}

QFont captionFont(const SymbolStyle& style, double side) {
    QFont font;
    if (!style.captionFamily.isEmpty()) font.setFamily(style.captionFamily);
    // In the drawing's own units (pixels, or a PDF's points), whatever the
    // resolution a picture names.
    font.setPixelSize(static_cast<int>(std::lround(style.captionSize > 0 ? style.captionSize : std::max(6.0, side / 12))));
    return font;
}

void paintSymbol(QPainter& painter, const qr::ByteMatrix& matrix, const SymbolStyle& style,
                 const SymbolLayout& layout, QPointF origin) {
    painter.save();
    painter.translate(origin);
    // A transparent style paints no background, so the picture's transparent fill shows through.
    if (!style.transparent()) {
        painter.fillRect(layout.square, style.light);
        if (!layout.captionBox.isEmpty()) painter.fillRect(layout.captionBox, style.light);
    }
    // One path of whole modules, a rectangle per run of a row: abutting
    // rectangles of one path are filled as one area, with no seam at any zoom.
    QPainterPath path;
    // With winding fill, rectangles that overlap stay filled instead of cancelling out as they
    // would under odd-even fill.
    path.setFillRule(Qt::WindingFill);
    const double m = layout.module;
    qr::forEachDarkRun(matrix, [&](int x, int y, int length) {
        // Run coordinates are in matrix modules, offset by first, which already includes the quiet
        // zone.
        path.addRect(QRectF(layout.first.x() + x * m, layout.first.y() + y * m, length * m, m));
    });
    painter.fillPath(path, style.dark);
    if (!layout.logo.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(layout.logo, style.logo);
    }
    if (!layout.captionBox.isEmpty()) {
        const QFont font = captionFont(style, layout.square.width());
        painter.setFont(font);
        painter.setPen(style.dark);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // A caption too wide for the box loses its middle, measured with the target device's font
        // metrics.
        const QString text = QFontMetricsF(font, painter.device())
                                 .elidedText(style.caption, Qt::ElideMiddle, layout.captionBox.width());
        painter.drawText(layout.captionBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    // Restores the caller's painter, undoing the translation and render hints.
    painter.restore();
}

QImage symbolImage(const qr::ByteMatrix& matrix, const SymbolStyle& style, const PrintSize& size) {
    const SymbolLayout layout = layoutSymbol(matrix.width(), style, size.sidePixels(), true);
    // The height includes the caption box, whose height was already rounded up to whole pixels.
    const QSize pixels(static_cast<int>(std::ceil(layout.size().width())),
                       static_cast<int>(std::ceil(layout.size().height())));
    QImage picture(pixels, style.transparent() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return {};
    picture.fill(Qt::transparent);
    // Example: 300 dpi over 0.0254 metres an inch is about 11811 dots a metre.
    const int dotsPerMetre = static_cast<int>(std::lround(size.dpi / 0.0254));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&picture);
    paintSymbol(painter, matrix, style, layout);
    return picture;
}

QByteArray symbolFile(const qr::ByteMatrix& matrix, const SymbolStyle& style, const PrintSize& size,
                      SymbolFormat format, PdfPage page) {
    switch (format) {
    // PNG keeps transparency; JPEG and BMP are flattened over white first.
    case SymbolFormat::Png: return written(symbolImage(matrix, style, size), "png");
    case SymbolFormat::Jpeg: return written(overWhite(symbolImage(matrix, style, size)), "jpeg");
    case SymbolFormat::Bmp: return written(overWhite(symbolImage(matrix, style, size)), "bmp");
    case SymbolFormat::Pdf: return pdfOf(matrix, style, size, page);
    case SymbolFormat::Svg: break;
    }
    return {};
}

SymbolCheck checkStyledPicture(const QImage& picture, const SymbolLayout& layout, const SymbolStyle& style,
                               std::string_view gb, char level) {
    // The check reads only the square (the quiet zone included, the caption excluded), as shown on
    // white, in 8-bit grey.
    QImage grey = overWhite(picture)
                      .copy(layout.square.toAlignedRect())
                      .convertToFormat(QImage::Format_Grayscale8);
    // An inverted style is flipped back so that the readers see dark modules on light.
    if (style.inverted()) grey.invertPixels();
    std::optional<QRect> logo;
    if (!layout.logo.isEmpty()) logo = layout.logo.toAlignedRect();
    // The grey image must outlive checkPixels, which reads its rows through the raw pointer with
    // bytesPerLine as the stride.
    SymbolCheck check = checkPixels({grey.constBits(), grey.width(), grey.height(),
                                     static_cast<int>(grey.bytesPerLine())},
                                    gb, logo, repairShare(level));
    colourCheck(check, style.darkColour(), style.lightColour());
    return check;
}
