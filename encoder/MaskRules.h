#pragma once
// The eight data masks (DataMasks.h) as bit lines, and the four penalty rules
// (ISO/IEC 18004, 7.8.2 and 7.8.3). The rules work on bit lines: a matrix's rows or columns packed 64
// modules to a word, so each rule tests 64 positions at once.

#include "ByteMatrix.h"
#include "DataMasks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qr {

// The masks as bit lines up to 192 modules long (every symbol fits). The
// conditions repeat every 12 rows and every 6 columns, so one period of each
// is kept: bit x of rows[mask][y % 12] is the mask's bit at (x, y); bit y of
// columns[mask][x % 6] is the mask's bit at (x, y).
struct MaskPlanes {
    static constexpr int kWords = 3;
    uint64_t rows[8][12][kWords];
    uint64_t columns[8][6][kWords];
};

constexpr MaskPlanes makeMaskPlanes() {
    MaskPlanes p{};
    for (int mask = 0; mask < 8; ++mask)
        for (int i = 0; i < 64 * MaskPlanes::kWords; ++i) {
            for (int y = 0; y < 12; ++y)
                p.rows[mask][y][i / 64] |= uint64_t(dataMaskBit(mask, i, y)) << (i % 64);
            for (int x = 0; x < 6; ++x)
                p.columns[mask][x][i / 64] |= uint64_t(dataMaskBit(mask, x, i)) << (i % 64);
        }
    return p;
}

inline constexpr MaskPlanes kMaskPlanes = makeMaskPlanes();

// dataMaskBit read from the planes where they reach; x, y >= 0.
inline int maskPlaneBit(int mask, int x, int y) {
    if (x >= 64 * MaskPlanes::kWords) return dataMaskBit(mask, x, y);
    return static_cast<int>(kMaskPlanes.rows[mask][y % 12][x / 64] >> (x % 64)) & 1;
}

// The rows (or columns) of a matrix as bit lines: bit i of line j is set when
// module i of row (column) j is dark, that is its cell holds 1 (or the value
// asked for); every other cell counts as light. Each line has a zero word
// before and after it, so a shifted read past either end finds no module; the
// valid line has a bit for each module of a line.
class BitLines {
public:
    // count lines of length modules, all light.
    BitLines(int count, int length);
    // The rows of m; a module is dark where its cell holds value.
    explicit BitLines(const ByteMatrix& m, uint8_t value = 1);
    // The columns of the matrix whose rows these are.
    BitLines transposed() const;

    int count() const { return count_; }
    int length() const { return length_; }
    int words() const { return words_; }
    const uint64_t* dark(int line) const { return &bits_[static_cast<size_t>(line + 1) * stride() + 1]; }
    const uint64_t* valid() const { return &bits_[1]; }
    // Sets word j of a line (bits past the line's end are dropped).
    void setDark(int line, int j, uint64_t word) { at(line, j) = word & valid()[j]; }
    // Module i of a line changes colour.
    void flip(int line, int i) { at(line, i / 64) ^= uint64_t{1} << (i % 64); }
    int darkCount() const;

private:
    size_t stride() const { return static_cast<size_t>(words_) + 2; }
    uint64_t& at(int line, int j) { return bits_[static_cast<size_t>(line + 1) * stride() + 1 + static_cast<size_t>(j)]; }

    int count_, length_, words_;
    std::vector<uint64_t> bits_; // the valid line, then the count lines
};

// out = placed with mask's plane XORed over the cells set in data, line by
// line; all three of one shape, rows (byRows) or columns, at most 192 long.
void applyMask(const BitLines& placed, const BitLines& data, int mask, bool byRows, BitLines& out);

// Rule 1 along the lines: a run of n >= 5 equal modules scores 3 + (n - 5).
int runPenalty(const BitLines& lines);
// Rule 2 over rows: 3 per 2 x 2 block of one colour (overlapping blocks each count).
int blockPenalty(const BitLines& rows);
// Rule 3 along the lines: 40 per 1:1:3:1:1 pattern with four light modules on
// at least one side.
int finderPenalty(const BitLines& lines);
// Rule 4: 10 per full 5 % step by which the dark share lies away from one half.
// The share, its percentage and the distance from 50 are single-precision
// values; the distance is truncated toward zero.
int darkPenalty(int dark, int cells);
// The four rules added up.
int penalty(const BitLines& rows, const BitLines& columns);

class MaskHelper {
public:
    // 1 when mask (0..7, else reported) flips the module at column x, row y.
    int getDataMaskBit(int mask, int x, int y) const;
    int penaltyRule1(const ByteMatrix& m) const { return penaltyRule1Line(m, true) + penaltyRule1Line(m, false); }
    int penaltyRule2(const ByteMatrix& m) const { return blockPenalty(BitLines(m)); }
    int penaltyRule3(const ByteMatrix& m) const;
    int penaltyRule4(const ByteMatrix& m) const { return darkPenalty(BitLines(m).darkCount(), m.width() * m.height()); }
    // Rule 1 along the rows (horizontal) or the columns.
    int penaltyRule1Line(const ByteMatrix& m, bool horizontal) const;
    // The four rules added up, packing the matrix once.
    int penaltySum(const ByteMatrix& m) const;

private:
    std::string className_ = "掩码辅助类";
};

} // namespace qr
