#pragma once
// A symbol as an SVG picture, drawn from its module matrix.

#include "ByteMatrix.h"

#include <string>

// An SVG of (width + 2 quietZone) modules on a side, shown at size x size
// pixels: a white square and the dark modules (cells holding 1) as one black
// path, one rectangle per horizontal run. Crisp edges, no anti-aliasing.
std::string svgOfMatrix(const qr::ByteMatrix& matrix, int quietZone, int size);
