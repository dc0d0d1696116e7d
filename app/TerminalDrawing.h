#pragma once
// A symbol drawn in a terminal with half-block characters, as qrencode's UTF8
// and UTF8i outputs do.

#include "ByteMatrix.h"

#include <string>

// Two module rows per text line, each character one column: "█" both drawn,
// "▀" the upper one, "▄" the lower one, " " neither; every line ends in "\n".
// A quiet zone of quietZone light modules surrounds the symbol. The plain form
// draws the light modules (light text on a dark terminal shows the symbol the
// right way round); the inverted form draws the dark ones. An odd last row is
// paired with an undrawn one.
std::string halfBlockDrawing(const qr::ByteMatrix& matrix, int quietZone, bool inverted);
