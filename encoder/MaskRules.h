#pragma once
// The eight data masks and the four penalty rules (ISO/IEC 18004, 7.8).

#include "ByteMatrix.h"

namespace qr {

class MaskHelper {
public:
    // 1 when mask (0..7, else reported) flips the module at column x, row y.
    int getDataMaskBit(int mask, int x, int y) const;
    // Runs of five or more equal modules: 3 + (n - 5) each, rows and columns.
    int penaltyRule1(const ByteMatrix& m) const { return penaltyRule1Line(m, true) + penaltyRule1Line(m, false); }
    // 3 per 2 x 2 block of one colour (overlapping blocks each count).
    int penaltyRule2(const ByteMatrix& m) const;
    // 40 per 1:1:3:1:1 pattern with four light modules on one side, per direction.
    int penaltyRule3(const ByteMatrix& m) const;
    // 10 per full 5 % step of the dark share away from one half.
    int penaltyRule4(const ByteMatrix& m) const;
    int penaltyRule1Line(const ByteMatrix& m, bool horizontal) const;
    // The four rules added up, reading the matrix once.
    int penaltySum(const ByteMatrix& m) const;

private:
    std::string className_ = "掩码辅助类";
};

// The mask condition itself, without the range check; for mask-specialised loops.
template <int Mask> inline int maskBit(int x, int y) {
    int v;
    if constexpr (Mask == 0) v = (x + y) & 1;
    else if constexpr (Mask == 1) v = y & 1;
    else if constexpr (Mask == 2) v = x % 3;
    else if constexpr (Mask == 3) v = (x + y) % 3;
    else if constexpr (Mask == 4) v = ((static_cast<unsigned>(y) >> 1) + x / 3) & 1;
    else if constexpr (Mask == 5) v = ((x * y) & 1) + ((x * y) % 3);
    else if constexpr (Mask == 6) v = (((x * y) & 1) + ((x * y) % 3)) & 1;
    else v = (((x * y) % 3) + ((x + y) & 1)) & 1;
    return v == 0 ? 1 : 0;
}

} // namespace qr
