/*
 * Walks the symbol plus its quiet zone two module rows at a time and turns each pair into one
 * half-block character. A lambda reads the modules and treats every cell outside the matrix as
 * light.
 */
#include "TerminalDrawing.h"

std::string halfBlockDrawing(const qr::ByteMatrix& matrix, int quietZone, bool inverted) {
    const int side = matrix.width() + 2 * quietZone;
    const int rows = matrix.height() + 2 * quietZone;
    // Whether the module at (x, y) of the picture with its quiet zone is drawn.
    auto drawn = [&](int x, int y) {
        // Only the row after an odd last row gets this far.
        if (y >= rows) return false;
        const int mx = x - quietZone, my = y - quietZone;
        const bool dark =
            mx >= 0 && my >= 0 && mx < matrix.width() && my < matrix.height() && matrix.get(mx, my) == 1;
        // Compares darkness with the form. With inverted false, a quiet-zone cell (not dark) is
        // drawn.
        return dark == inverted;
    };
    std::string out;
    // For example, 21 rows with quietZone 2 give 25 rows and so 13 lines; the last line's lower
    // half is undrawn.
    for (int y = 0; y < rows; y += 2) {
        for (int x = 0; x < side; ++x) {
            const bool upper = drawn(x, y), lower = drawn(x, y + 1);
            out += upper && lower ? "\u2588" : upper ? "\u2580" : lower ? "\u2584" : " ";
        }
        out += '\n';
    }
    return out;
}
