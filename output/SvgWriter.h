#pragma once
// A symbol as an SVG picture, drawn from its module matrix.

#include "ByteMatrix.h"

#include <string>

// What an SVG shows besides black modules on white. The defaults write the
// plain picture.
struct SvgStyle {
    std::string dark = "#000000";  // modules, #rrggbb
    std::string light = "#ffffff"; // background, #rrggbb; "" for none (transparent)
    std::string caption;           // a line under the symbol (UTF-8); "" for none
    std::string captionFamily;     // a font family; "" for the viewer's sans-serif
    double captionSize = 0;        // in pixels of the shown size; 0: a twelfth of the side
    std::string logoPngBase64;     // a PNG laid over the centre, embedded (base64); "" for none
    double logoShare = 0;          // the logo's side over the symbol's side
    double millimetres = 0;        // > 0: the symbol's printed side, instead of pixels
};

// An SVG of (width + 2 quietZone) modules on a side, shown at size x size
// pixels (or style.millimetres): a background square and the dark modules
// (cells holding 1) as one path of whole modules, one rectangle per
// horizontal run, so no seam shows between modules at any zoom. Crisp edges,
// no anti-aliasing. A caption adds a line under the square.
std::string svgOfMatrix(const qr::ByteMatrix& matrix, int quietZone, int size, const SvgStyle& style = {});
