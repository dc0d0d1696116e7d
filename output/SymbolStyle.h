#pragma once
// A symbol drawn to be printed: its colours, quiet zone, size, a caption line
// under it and a logo over its centre, as a picture (PNG, JPEG, BMP) or a
// vector PDF. (The SVG of the same drawing is written from the matrix alone,
// SvgWriter.h.) Everything the drawing needs is passed in: nothing is read
// from the settings or the disk here.

#include "ByteMatrix.h"
#include "SymbolCheck.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>

enum class SymbolFormat { Png, Jpeg, Bmp, Svg, Pdf };
enum class PdfPage { Symbol, A4, Letter };

// The format a file name's extension names (png, jpg, jpeg, bmp, svg, pdf in
// any case); nothing for another extension or none.
std::optional<SymbolFormat> formatOfName(const QString& name);
// The format of a word as the command line and settings take it ("png",
// "jpg", "jpeg", "bmp", "svg", "pdf"); nothing for another.
std::optional<SymbolFormat> formatOfWord(const QString& word);
// The file extension of a format, without the dot ("jpg" for JPEG).
QString formatExtension(SymbolFormat format);

inline constexpr int kDefaultMargin = 4;
inline constexpr int kMaxMargin = 40;

// How the symbol looks. The defaults draw what the engines draw: black modules
// on white, four modules of quiet zone, no caption, no logo.
struct SymbolStyle {
    int margin = kDefaultMargin;  // quiet zone in modules, 0 .. kMaxMargin
    QColor dark{0, 0, 0};         // modules
    QColor light{255, 255, 255};  // background; alpha 0: transparent (PNG, SVG, PDF)
    QString caption;              // one line under the symbol; "" for none
    QString captionFamily;        // a font family of the system; "" for the default
    double captionSize = 0;       // the caption's pixel (or point) size; 0: a tenth of the side
    QImage logo;                  // laid over the centre, stretched; null for none
    double logoShare = 0;         // the logo's side over the symbol's side, quiet zone included

    bool transparent() const { return light.alpha() == 0; }
    bool inverted() const;
    SymbolColour darkColour() const { return {dark.rgb() & 0xFFFFFFu, dark.alpha()}; }
    SymbolColour lightColour() const { return {light.rgb() & 0xFFFFFFu, light.alpha()}; }
};

// The size of the symbol's square, quiet zone included: pixels, or a print
// size in millimetres at dpi (which also gives a PDF its page).
struct PrintSize {
    int pixels = 600;
    double millimetres = 0; // > 0: the print size, pixels follow from dpi
    int dpi = 300;

    int sidePixels() const;
    double sideMillimetres() const;
};

// Where things go, in the drawing's units (pixels, or points of a page).
struct SymbolLayout {
    int modules = 0;     // per side, quiet zone included
    double module = 0;   // one module's side
    QRectF square;       // the whole symbol, quiet zone included
    QPointF first;       // the top-left corner of module (0, 0)
    QRectF captionBox;   // the caption line under it; empty when none
    QRectF logo;         // empty when none
    QSizeF size() const { return {square.width(), captionBox.isEmpty() ? square.height() : captionBox.bottom()}; }
};

// The layout of a matrix of `width` modules drawn at side units, from (0, 0).
// With wholeModules (pictures) a module is a whole number of pixels where the
// side allows it, and what is left over widens the quiet zone evenly.
SymbolLayout layoutSymbol(int width, const SymbolStyle& style, double side, bool wholeModules);

// The caption font at the layout's size.
QFont captionFont(const SymbolStyle& style, double side);

// Draws the symbol at layout, moved by origin: background (none when
// transparent), the dark modules as one path of whole modules, logo, caption.
void paintSymbol(QPainter& painter, const qr::ByteMatrix& matrix, const SymbolStyle& style,
                 const SymbolLayout& layout, QPointF origin = {});

// The symbol as a picture of size.sidePixels() wide (and the caption's height
// more), ARGB32 when the background is transparent, else RGB32.
QImage symbolImage(const qr::ByteMatrix& matrix, const SymbolStyle& style, const PrintSize& size);

// The file bytes in a raster format or PDF (SVG: SvgWriter.h); empty when the
// writer failed. A PDF page is the symbol's size (with its caption), or A4 or
// Letter with the symbol centred; its dark modules are vector paths.
QByteArray symbolFile(const qr::ByteMatrix& matrix, const SymbolStyle& style, const PrintSize& size,
                      SymbolFormat format, PdfPage page = PdfPage::Symbol);

// The self-check of a styled symbol as shown on white paper: the square of
// the picture that layout names (symbolImage's, or what a PDF or SVG shows at
// that pixel size) read back, an inverted one as a reader that inverts reads
// it, and the colours judged (colourCheck). gb: the bytes encoded; level the
// correction level's letter.
SymbolCheck checkStyledPicture(const QImage& picture, const SymbolLayout& layout, const SymbolStyle& style,
                               std::string_view gb, char level);
