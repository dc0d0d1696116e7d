#pragma once
// What a symbol's outline tells about it: its version (ISO/IEC 18004, 6.3, from
// the module count between the finder patterns, read off the timing patterns)
// and its error-correction level (7.9, from the format information).

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

namespace decoder {

// A symbol's outer corners in picture pixels: the corner at the top-left finder
// pattern first, then the one reached along the top row of modules (top right),
// the corner without a finder pattern (bottom right), and bottom left.
using Corners = std::array<QPointF, 4>;

// The version (1..40) whose timing patterns the gray picture shows inside the
// corners, or 0 when none matches well.
int versionFromGrid(const QImage& gray, const Corners& corners);

// The error-correction level (0 L, 1 M, 2 Q, 3 H) from either copy of the
// format information of a symbol of that version, or -1 when unreadable.
int levelFromGrid(const QImage& gray, const Corners& corners, int version);

// The d x d modules inside the corners, row by row, 1 dark, each split from
// light at the threshold its timing patterns show; empty when the timing
// patterns do not alternate as they should.
std::vector<uint8_t> modulesFromGrid(const QImage& gray, const Corners& corners, int dimension);

// The gray at the centre of each of the d x d modules inside the corners, row
// by row; empty when a centre falls outside the picture.
std::vector<uint8_t> moduleGrays(const QImage& gray, const Corners& corners, int dimension);

} // namespace decoder
