/*
 * Turns a module matrix into SVG or PDF bytes, and rebuilds the grey picture a reader would see of
 * such a file so the self-check reads the same modules that were drawn. vectorFile maps the
 * request onto the SVG or PDF writer's style. vectorShown samples each pixel centre into a module.
 * vectorModulePixels gives the module size the check falls back on.
 */
#include "EncodeVector.h"

#include "PdfWriter.h"
#include "SvgWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

std::string svgColour(SymbolColour c) {
    char text[8];
    // Low 24 bits as six hex digits: 0x1a237e gives "#1a237e"; eight bytes fit '#', six digits and
    // the terminator.
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c.rgb & 0xFFFFFF));
    return text;
}

// A colour's grey as a reader sees it on white paper.
uint8_t greyOf(SymbolColour c) {
    const double a = c.alpha / 255.0;
    // Each channel is blended over white by alpha, so alpha 0 gives 255 whatever the rgb.
    auto channel = [&](int shift) { return ((c.rgb >> shift) & 0xFF) * a + 255 * (1 - a); };
    return static_cast<uint8_t>(std::lround(0.299 * channel(16) + 0.587 * channel(8) + 0.114 * channel(0)));
}

} // namespace

std::string vectorFile(const qr::ByteMatrix& matrix, const VectorRequest& request) {
    if (request.format == VectorRequest::Format::Svg) {
        SvgStyle look;
        look.dark = svgColour(request.dark);
        // A transparent background is passed as an empty light colour.
        look.light = request.light.alpha == 0 ? std::string() : svgColour(request.light);
        look.caption = request.caption;
        look.millimetres = request.millimetres;
        return svgOfMatrix(matrix, request.margin, request.pixels, look);
    }
    PdfStyle look;
    look.dark = request.dark.rgb;
    look.light = request.light.rgb;
    look.transparent = request.light.alpha == 0;
    // Points are 72 an inch; without millimetres the side is pixels at dpi: 600 px at 300 dpi is 2
    // inches, 144 points.
    look.sidePoints =
        (request.millimetres > 0 ? request.millimetres : request.pixels * 25.4 / request.dpi) * 72 / 25.4;
    if (request.page == VectorRequest::Page::A4) look.pageWidth = 595, look.pageHeight = 842;
    if (request.page == VectorRequest::Page::Letter) look.pageWidth = 612, look.pageHeight = 792;
    return pdfOfMatrix(matrix, request.margin, look);
}

GreyPicture vectorShown(const qr::ByteMatrix& matrix, const VectorRequest& request) {
    const int size = request.pixels, quietZone = request.margin;
    const int side = matrix.width() + 2 * quietZone;
    uint8_t dark = greyOf(request.dark), light = greyOf(request.light);
    // Swapping keeps dark modules darker, as an inverting reader sees a light-on-dark symbol.
    if (dark > light) std::swap(dark, light);
    std::vector<int> moduleAt(static_cast<size_t>(size));
    for (int p = 0; p < size; ++p) {
        // With 21 modules, margin 4 (side 29) and 600 pixels, pixel 300 maps to floor(14.52) − 4 =
        // module 10, and pixel 0 maps to −4, the quiet zone (−1).
        const int m = static_cast<int>(std::floor((p + 0.5) * side / size)) - quietZone;
        moduleAt[static_cast<size_t>(p)] = m >= 0 && m < matrix.width() ? m : -1;
    }
    GreyPicture grey{std::vector<uint8_t>(static_cast<size_t>(size) * static_cast<size_t>(size), light), size, size};
    const auto width = static_cast<size_t>(size);
    for (int y = 0; y < size; ++y) {
        const int row = moduleAt[static_cast<size_t>(y)];
        if (row < 0) continue;
        uint8_t* out = grey.pixels.data() + static_cast<size_t>(y) * width;
        // Module rows span many pixel rows, so a repeated row is copied instead of rebuilt.
        if (y > 0 && moduleAt[static_cast<size_t>(y - 1)] == row) { // the pixel row above shows the same modules
            std::memcpy(out, out - width, width);
            continue;
        }
        for (int x = 0; x < size; ++x) {
            const int column = moduleAt[static_cast<size_t>(x)];
            if (column >= 0 && matrix.get(column, row) == 1) out[x] = dark;
        }
    }
    return grey;
}

double vectorModulePixels(const qr::ByteMatrix& matrix, const VectorRequest& request) {
    // 600 pixels over 29 modules gives about 20.7.
    return static_cast<double>(request.pixels) / (matrix.width() + 2 * request.margin);
}
