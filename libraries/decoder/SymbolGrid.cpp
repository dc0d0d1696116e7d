/*
 * Samples a gray picture at the module centres of a d x d grid, using a projective map from the
 * unit square onto the symbol's four corners, and reads what the symbol is from those samples.
 * versionFromGrid tries each version's dimension and keeps the one whose timing patterns alternate
 * best. modulesFromGrid splits each module into dark or light at the midpoint gray its timing
 * patterns show, and moduleGrays returns the raw grays. levelFromGrid reads both copies of the
 * format information and takes the nearest valid codeword. Each call builds its own Grid, so no
 * state is shared between calls.
 */
#include "SymbolGrid.h"

#include "BchCodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace decoder {

namespace {

// Maps the unit square (0,0) (1,0) (1,1) (0,1) onto four corners.
class SquareToQuad {
public:
    // When den is nearly zero (a degenerate outline), a13_ and a23_ stay 0 and the map becomes
    // affine. The same happens for any parallelogram, where dx3 and dy3 are 0. For example,
    // corners (0,0) (10,0) (10,10) (0,10) give a11_ = 10, a22_ = 10 and all other terms 0, so
    // (0.5,0.5) maps to (5,5).
    explicit SquareToQuad(const Corners& q) {
        const double x0 = q[0].x(), y0 = q[0].y(), x1 = q[1].x(), y1 = q[1].y();
        const double x2 = q[2].x(), y2 = q[2].y(), x3 = q[3].x(), y3 = q[3].y();
        const double dx3 = x0 - x1 + x2 - x3, dy3 = y0 - y1 + y2 - y3;
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        if (std::abs(den) > 1e-9) {
            a13_ = (dx3 * dy2 - dx2 * dy3) / den;
            a23_ = (dx1 * dy3 - dx3 * dy1) / den;
        }
        a11_ = x1 - x0 + a13_ * x1;
        a21_ = x3 - x0 + a23_ * x3;
        a31_ = x0;
        a12_ = y1 - y0 + a13_ * y1;
        a22_ = y3 - y0 + a23_ * y3;
        a32_ = y0;
    }
    QPointF operator()(double u, double v) const {
        // w is the projective divisor; it is exactly 1 whenever the map is affine.
        const double w = a13_ * u + a23_ * v + 1;
        return {(a11_ * u + a21_ * v + a31_) / w, (a12_ * u + a22_ * v + a32_) / w};
    }

private:
    double a11_, a12_, a13_ = 0, a21_, a22_, a23_ = 0, a31_, a32_;
};

// Gray values at module centres of a d x d grid.
class Grid {
public:
    Grid(const QImage& gray, const Corners& corners, int dimension)
        : gray_(gray), map_(corners), d_(dimension) {}
    // -1 outside the picture.
    int at(int col, int row) const {
        // Samples the centre of the module, not its corner: column 0 of a 21-module grid maps u =
        // 0.5/21.
        const QPointF p = map_((col + 0.5) / d_, (row + 0.5) / d_);
        // Takes the pixel containing the point, with no interpolation between pixels.
        const int x = static_cast<int>(std::floor(p.x())), y = static_cast<int>(std::floor(p.y()));
        if (x < 0 || y < 0 || x >= gray_.width() || y >= gray_.height()) return -1;
        return gray_.constScanLine(y)[x];
    }

private:
    // This is a reference, so a Grid must not outlive the picture it was built on.
    const QImage& gray_;
    SquareToQuad map_;
    int d_;
};

double sideLength(const Corners& c) {
    auto len = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    // The shortest side is used so that the module-size limit in versionFromGrid holds along every
    // side.
    return std::min({len(c[0], c[1]), len(c[1], c[2]), len(c[2], c[3]), len(c[3], c[0])});
}

// Share of timing-pattern modules (row 6 and column 6 between the finders) that
// alternate as they should, and the threshold between their dark and light.
double timingScore(const Grid& grid, int d, int* threshold) {
    std::vector<int> values;
    // Samples are interleaved, row 6 then column 6, for each i. For d = 21, i runs 8..12, which
    // gives 10 samples.
    for (int i = 8; i <= d - 9; ++i) {
        values.push_back(grid.at(i, 6));
        values.push_back(grid.at(6, i));
    }
    if (std::find(values.begin(), values.end(), -1) != values.end()) return 0;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // A spread under 40 gray levels means there is no dark and light to tell apart.
    if (*hi - *lo < 40) return 0;
    const int t = (*lo + *hi) / 2;
    int right = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        const int i = 8 + static_cast<int>(k / 2);
        // Sample k belongs to module 8 + k/2. It counts as right when even modules are dark and
        // odd modules are light.
        right += (values[k] < t) == (i % 2 == 0);
    }
    if (threshold) *threshold = t;
    return double(right) / double(values.size());
}

} // namespace

int versionFromGrid(const QImage& gray, const Corners& corners) {
    const double side = sideLength(corners);
    int best = 0;
    // A version must score above 0.85. Because the comparison is strict, a tie keeps the smaller
    // version.
    double bestScore = 0.85;
    for (int v = 1; v <= 40; ++v) {
        const int d = 17 + 4 * v;
        // Larger versions only make modules smaller, so the loop stops. For example, with a
        // 63-pixel side, versions 1..6 are tried; version 7 (d = 45) gives 1.4 pixels a module and
        // stops the search.
        if (side / d < 1.5) break; // modules too small to tell apart
        const double score = timingScore(Grid(gray, corners, d), d, nullptr);
        if (score > bestScore) {
            bestScore = score;
            best = v;
        }
    }
    return best;
}

std::vector<uint8_t> modulesFromGrid(const QImage& gray, const Corners& corners, int d) {
    if (d < 21) return {};
    const Grid grid(gray, corners, d);
    int threshold = 0;
    // This is stricter than the 0.85 used when searching for the version, and it also yields the
    // threshold used below.
    if (timingScore(grid, d, &threshold) < 0.9) return {};
    std::vector<uint8_t> modules(static_cast<size_t>(d) * static_cast<size_t>(d));
    for (int row = 0; row < d; ++row)
        for (int col = 0; col < d; ++col) {
            const int v = grid.at(col, row);
            if (v < 0) return {};
            modules[static_cast<size_t>(row * d + col)] = v < threshold ? 1 : 0;
        }
    return modules;
}

std::vector<uint8_t> moduleGrays(const QImage& gray, const Corners& corners, int d) {
    if (d < 21) return {};
    const Grid grid(gray, corners, d);
    std::vector<uint8_t> grays(static_cast<size_t>(d) * static_cast<size_t>(d));
    for (int row = 0; row < d; ++row)
        for (int col = 0; col < d; ++col) {
            const int v = grid.at(col, row);
            if (v < 0) return {};
            grays[static_cast<size_t>(row * d + col)] = static_cast<uint8_t>(v);
        }
    return grays;
}

int levelFromGrid(const QImage& gray, const Corners& corners, int version) {
    if (version < 1) return -1;
    const int d = 17 + 4 * version;
    const Grid grid(gray, corners, d);
    int threshold = 0;
    // Only a zero score is refused here: unreadable samples or too little contrast. Poor
    // alternation is still accepted.
    if (timingScore(grid, d, &threshold) == 0) return -1;
    auto read = [&](const std::vector<std::pair<int, int>>& cells) {
        int bits = 0;
        for (const auto& [col, row] : cells) {
            const int v = grid.at(col, row);
            if (v < 0) return -1;
            bits = (bits << 1) | (v < threshold ? 1 : 0);
        }
        return bits;
    };
    // Bit 14 first, as the cells are listed in 7.9.1.
    std::vector<std::pair<int, int>> first, second;
    for (int x = 0; x < 6; ++x) first.emplace_back(x, 8);
    first.insert(first.end(), {{7, 8}, {8, 8}, {8, 7}});
    for (int y = 5; y >= 0; --y) first.emplace_back(8, y);
    for (int y = d - 1; y >= d - 7; --y) second.emplace_back(8, y);
    for (int x = d - 8; x < d; ++x) second.emplace_back(x, 8);
    // Starting at 4 accepts at most 3 differing bits. Because < is strict, on equal distance the
    // first copy and the smaller data value win.
    int bestData = -1, bestDistance = 4; // up to 3 wrong bits are corrected
    for (int bits : {read(first), read(second)}) {
        if (bits < 0) continue;
        // All 32 five-bit format values are compared with what was read, as whole 15-bit
        // codewords.
        for (int data = 0; data < 32; ++data) {
            const int distance = std::popcount(static_cast<unsigned>(bits ^ qr::formatCodeword(data)));
            if (distance < bestDistance) {
                bestDistance = distance;
                bestData = data;
            }
        }
    }
    if (bestData < 0) return -1;
    static constexpr int kLevelOfBits[4] = {1, 0, 3, 2}; // 00 M, 01 L, 10 H, 11 Q
    // The top two of the five bits are the level indicator. For example, data 01xxx gives index 1,
    // which is L, returned as 0.
    return kLevelOfBits[bestData >> 3];
}

} // namespace decoder
