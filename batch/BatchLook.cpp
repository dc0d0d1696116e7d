#include "BatchLook.h"

#include "QrEncoder.h"
#include "SvgWriter.h"
#include "Text.h"

#include <QCoreApplication>

namespace {
// Translation context for this file's texts.
struct BatchLookText {
    Q_DECLARE_TR_FUNCTIONS(BatchLookText)
};
} // namespace

LookedPicture drawLooked(const GenerationRow& row, const BatchLook& look, bool verify) {
    const std::string gb = text::toGb(row.content);
    const qr::QrCode code = qr::encodeSymbol(gb, std::string(1, look.level));
    SymbolStyle style = look.style;
    style.caption = look.captions == CaptionSource::Content  ? row.content
                    : look.captions == CaptionSource::Column ? row.caption
                                                             : QString();
    // Line breaks in the caption become spaces, so the caption is one line of text.
    style.caption.replace('\r', ' ').replace('\n', ' ');
    const PrintSize size{look.pixels, 0, 300};
    LookedPicture picture;
    if (look.format == SymbolFormat::Svg) {
        SvgStyle svg;
        svg.dark = style.dark.name(QColor::HexRgb).toStdString();
        svg.light = style.transparent() ? std::string() : style.light.name(QColor::HexRgb).toStdString();
        svg.caption = style.caption.toStdString();
        picture.bytes = QByteArray::fromStdString(svgOfMatrix(code.matrix, style.margin, look.pixels, svg));
    } else {
        picture.bytes = symbolFile(code.matrix, style, size, look.format);
    }
    // Without verify, or when no bytes were made, the picture goes back unchecked, with unverified
    // left empty.
    if (!verify || picture.bytes.isEmpty()) return picture;
    const bool vector = look.format == SymbolFormat::Svg || look.format == SymbolFormat::Pdf;
    // QImage::fromData cannot decode SVG or PDF bytes, so vector formats are drawn again as an
    // image at the same size; raster formats are checked from their own bytes, so any loss in the
    // file is what gets judged.
    const QImage shown = vector ? symbolImage(code.matrix, style, size) : QImage::fromData(picture.bytes);
    SymbolCheck check;
    if (shown.isNull()) {
        check.reads = false;
        check.hints << BatchLookText::tr("图片无法读取");
    } else {
        // The check is made against the same layout, style, GB bytes and level the symbol was made
        // with.
        check = checkStyledPicture(shown, layoutSymbol(code.matrix.width(), style, look.pixels, true), style, gb,
                                   look.level);
    }
    if (!check.passes()) picture.unverified = check.warning();
    return picture;
}
