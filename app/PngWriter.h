#pragma once
// Symbol pictures as PNG files, written by libpng without the picture plugins
// of the widget toolkit.

#include "ByteMatrix.h"

#include <string>

// A 1-bit grey PNG with one pixel per cell: cells holding 1 black, every other
// white. Empty when libpng fails.
std::string pngOfCells(const qr::ByteMatrix& cells);
