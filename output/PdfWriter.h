#pragma once
// A symbol as a one-page vector PDF, drawn from its module matrix by our own
// writer: no picture toolkit, so the encode module writes it at once. (A PDF
// with a caption or a logo is drawn by SymbolStyle.h through Qt.)

#include "ByteMatrix.h"

#include <cstdint>
#include <string>

struct PdfStyle {
    uint32_t dark = 0x000000;  // modules, 0xRRGGBB
    uint32_t light = 0xFFFFFF; // background
    bool transparent = false;  // no background
    double sidePoints = 144;   // the symbol's side, quiet zone included
    // The page: 0 x 0 for the symbol's size, else this size in points with
    // the symbol centred (A4 595 x 842, Letter 612 x 792).
    double pageWidth = 0, pageHeight = 0;
};

// The PDF of (width + 2 quietZone) modules on a side: a background square and
// the dark modules as one path of whole modules, one rectangle per
// horizontal run, filled once.
std::string pdfOfMatrix(const qr::ByteMatrix& matrix, int quietZone, const PdfStyle& style);
