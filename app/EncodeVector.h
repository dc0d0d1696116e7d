#pragma once
// What `encode` writes for .svg and .pdf, and the picture its self-check reads
// of them. No toolkit, so that the encode command and its fast path
// (FastEncode.cpp) draw and check the same bytes and pixels.

#include "ByteMatrix.h"
#include "SymbolRead.h"

#include <cstdint>
#include <string>
#include <vector>

// Grey pixels of a picture, rows packed.
struct GreyPicture {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    GreyPixels view() const { return {pixels.data(), width, height, width}; }
};

// A symbol asked for as SVG or PDF.
struct VectorRequest {
    enum class Format { Svg, Pdf };
    enum class Page { Symbol, A4, Letter };
    Format format = Format::Svg;
    Page page = Page::Symbol; // pdf: the page the symbol is centred on
    int margin = 4;           // quiet zone, modules
    SymbolColour dark{0x000000, 255};
    SymbolColour light{0xFFFFFF, 255}; // alpha 0: transparent
    int pixels = 600;       // the side it shows at, quiet zone included: svg's size, pdf's at dpi
    double millimetres = 0; // > 0: the printed side
    int dpi = 300;          // pdf: pixels a printed inch
    std::string caption;    // svg: a line under the symbol (UTF-8), "" for none
};

// The file's bytes.
std::string vectorFile(const qr::ByteMatrix& matrix, const VectorRequest& request);

// The file as a reader meets it: drawn at pixels x pixels, each pixel dark
// when its centre lies in a dark module (the file asks for crisp edges, no
// anti-aliasing), in the greys of its colours (a symbol lighter than its
// background turned back, as a reader that inverts sees it).
GreyPicture vectorShown(const qr::ByteMatrix& matrix, const VectorRequest& request);

// The pixels a module of vectorShown's picture.
double vectorModulePixels(const qr::ByteMatrix& matrix, const VectorRequest& request);
