#pragma once

#include <QImage>
#include <array>
#include <string>
#include <vector>

namespace decoder {

// One symbol read from a picture.
struct Symbol {
    std::string text;               // UTF-8
    std::array<int, 8> corners{};   // x0,y0 .. x3,y3 in picture pixels (see SymbolGrid.h)
    int version = 0;                // 1..40, 0 unknown
    int level = -1;                 // 0 L, 1 M, 2 Q, 3 H, -1 unknown
};

// The QR symbols found in a gray picture (Format_Grayscale8), trying ever
// harder until one is read. `scale` is the size of the picture file's pixels in
// gray's pixels' terms (the file was read `scale` times smaller), so corners
// come back in the file's pixels.
std::vector<Symbol> decodePicture(const QImage& gray, double scale = 1.0);

} // namespace decoder
