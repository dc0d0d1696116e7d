/*
 * Builds one symbol in a byte matrix whose cells start at 255 (empty), using small integer tables
 * parsed from comma- and CRLF-separated text for the finder, separator and alignment shapes, the
 * alignment centres of each version and the first copy of the format cells. buildMatrix clears the
 * matrix, then adds finders and separators, the dark module, alignment and timing patterns, the
 * format and version words, and last the data bits, which go only into cells still empty. The
 * pattern inserts report any cell already filled, so this order is required. Format and version
 * writes overwrite without checking, so a caller can rewrite the format bits for another mask.
 */
#include "MatrixBuilder.h"

#include "BchCodes.h"
#include "EncoderError.h"
#include "MaskRules.h"

#include <algorithm>
#include <cstdlib>

namespace qr {

namespace {

// 6.3.3: the 7 x 7 finder pattern.
constexpr const char* kFinder = "1,1,1,1,1,1,1\r\n1,0,0,0,0,0,1\r\n1,0,1,1,1,0,1\r\n1,0,1,1,1,0,1\r\n"
                                "1,0,1,1,1,0,1\r\n1,0,0,0,0,0,1\r\n1,1,1,1,1,1,1";
// 6.3.4: separators, one row of 8 and one column of 7 light modules.
constexpr const char* kHorizontalSeparator = "0,0,0,0,0,0,0,0";
constexpr const char* kVerticalSeparator = "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0";
// 6.3.6: the 5 x 5 alignment pattern.
constexpr const char* kAlignment = "1,1,1,1,1\r\n1,0,0,0,1\r\n1,0,1,0,1\r\n1,0,0,0,1\r\n1,1,1,1,1";
// 7.9.1: cells (x, y) of format bits 0..14, first copy.
constexpr const char* kFormatCoordinates = "8,0\r\n8,1\r\n8,2\r\n8,3\r\n8,4\r\n8,5\r\n8,7\r\n8,8\r\n"
                                           "7,8\r\n5,8\r\n4,8\r\n3,8\r\n2,8\r\n1,8\r\n0,8";
// Annex E, table E.1: alignment pattern centre coordinates, one line per
// version 1..40, padded to 7 entries with -1.
constexpr const char* kAlignmentCentres =
    "-1,-1,-1,-1,-1,-1,-1\r\n"
    "6,18,-1,-1,-1,-1,-1\r\n"
    "6,22,-1,-1,-1,-1,-1\r\n"
    "6,26,-1,-1,-1,-1,-1\r\n"
    "6,30,-1,-1,-1,-1,-1\r\n"
    "6,34,-1,-1,-1,-1,-1\r\n"
    "6,22,38,-1,-1,-1,-1\r\n"
    "6,24,42,-1,-1,-1,-1\r\n"
    "6,26,46,-1,-1,-1,-1\r\n"
    "6,28,50,-1,-1,-1,-1\r\n"
    "6,30,54,-1,-1,-1,-1\r\n"
    "6,32,58,-1,-1,-1,-1\r\n"
    "6,34,62,-1,-1,-1,-1\r\n"
    "6,26,46,66,-1,-1,-1\r\n"
    "6,26,48,70,-1,-1,-1\r\n"
    "6,26,50,74,-1,-1,-1\r\n"
    "6,30,54,78,-1,-1,-1\r\n"
    "6,30,56,82,-1,-1,-1\r\n"
    "6,30,58,86,-1,-1,-1\r\n"
    "6,34,62,90,-1,-1,-1\r\n"
    "6,28,50,72,94,-1,-1\r\n"
    "6,26,50,74,98,-1,-1\r\n"
    "6,30,54,78,102,-1,-1\r\n"
    "6,28,54,80,106,-1,-1\r\n"
    "6,32,58,84,110,-1,-1\r\n"
    "6,30,58,86,114,-1,-1\r\n"
    "6,34,62,90,118,-1,-1\r\n"
    "6,26,50,74,98,122,-1\r\n"
    "6,30,54,78,102,126,-1\r\n"
    "6,26,52,78,104,130,-1\r\n"
    "6,30,56,82,108,134,-1\r\n"
    "6,34,60,86,112,138,-1\r\n"
    "6,30,58,86,114,142,-1\r\n"
    "6,34,62,90,118,146,-1\r\n"
    "6,30,54,78,102,126,150\r\n"
    "6,24,50,76,102,128,154\r\n"
    "6,28,54,80,106,132,158\r\n"
    "6,32,58,84,110,136,162\r\n"
    "6,26,54,82,110,138,166\r\n"
    "6,30,58,86,114,142,170";

} // namespace

// Example: "6,18,-1\r\n6,22,-1" stores 6, 18, -1 in row 0 and 6, 22, -1 in row 1, giving 2 rows of
// 3 columns. Empty text returns early and keeps 0 rows and 0 columns.
IntTable::IntTable(std::string_view text) {
    if (text.empty()) return;
    // One pass: cells land at row * kMaxColumns + column; the shape is checked
    // as the rows end.
    int r = 0, c = 0, value = 0, sign = 1, firstRowCells = -1;
    // A cell beyond 40 rows or 8 columns sets tooLarge. The shape then stays 0 by 0, so every
    // hasShape check fails and the table yields no columns to loop over.
    bool ragged = false, tooLarge = false;
    // Called at each comma, at each CRLF and once at the end, so the last cell of the text is
    // stored too. A '-' anywhere before the next separator negates the whole cell.
    auto store = [&] {
        if (r < kMaxRows && c < kMaxColumns)
            cells_[static_cast<size_t>(r * kMaxColumns + c)] = sign * value;
        else
            tooLarge = true;
        value = 0;
        sign = 1;
    };
    // The first row fixes the column count, and any later row with a different number of cells
    // marks the table ragged.
    auto endRow = [&] {
        if (firstRowCells < 0) firstRowCells = c + 1;
        ragged |= c + 1 != firstRowCells;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            value = value * 10 + (ch - '0');
        } else if (ch == '-') {
            sign = -1;
        } else if (ch == ',') {
            store();
            ++c;
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            store();
            endRow();
            ++r;
            c = 0;
            ++i;
        }
    }
    store();
    endRow();
    if (tooLarge) return; // not a table this builder knows: no shape
    rows_ = r + 1;
    columns_ = ragged ? -1 : firstRowCells;
}

std::vector<int> IntTable::row(int r) const {
    // Copies columns_ cells of row r. When the table is ragged (-1) or empty, std::max gives 0, so
    // the row is empty.
    return std::vector<int>(cells_.begin() + r * kMaxColumns, cells_.begin() + r * kMaxColumns + std::max(columns_, 0));
}

// The members start from empty tables and are replaced here, so every builder holds its parsed
// tables before any insert runs.
MatrixBuilder::MatrixBuilder() { loadPatternTables(); }

void MatrixBuilder::loadPatternTables() {
    finder_ = IntTable(kFinder);
    horizontalSeparator_ = IntTable(kHorizontalSeparator);
    verticalSeparator_ = IntTable(kVerticalSeparator);
    alignment_ = IntTable(kAlignment);
    alignmentCentres_ = IntTable(kAlignmentCentres);
    formatCoordinates_ = IntTable(kFormatCoordinates);
}

void MatrixBuilder::error(const char* method, std::string message) const { fail(className_, method, std::move(message)); }

namespace {
bool hasShape(const IntTable& t, int rows, int columns) { return t.rows() == rows && t.columns() == columns; }
} // namespace

// Clearing to 255 comes first, because each pattern insert reports a cell that is not empty. Data
// comes last, because insertDataBits fills exactly the cells still empty after the patterns,
// format and version bits are placed.
void MatrixBuilder::buildMatrix(const BitVector& bits, const EcLevel& level, int version, int mask,
                                ByteMatrix& matrix) const {
    clearMatrix(matrix);
    insertBasicPatterns(version, matrix);
    insertTypeInfo(level, mask, matrix);
    insertVersionInfo(version, matrix);
    insertDataBits(bits, mask, matrix);
}

void MatrixBuilder::insertBasicPatterns(int version, ByteMatrix& matrix) const {
    // Finders go first. insertAlignmentPatterns skips centres whose cell is already taken, and
    // that is how centres on a finder are dropped.
    insertFinderPatternsAndSeparators(matrix);
    insertDarkModule(matrix);
    insertAlignmentPatterns(version, matrix);
    insertTimingPatterns(matrix);
}

// With f = 7, s = 8, t = 7 and a 21-module symbol, finders start at (0,0), (14,0) and (0,14). The
// horizontal separators sit in row 7 (x 0..7 and 13..20) and row 13 (x 0..7). The vertical ones
// sit in column 7 (y 0..6 and 14..20) and column 13 (y 0..6). Offsets along y use w and offsets
// along x use h, which holds only for square matrices.
void MatrixBuilder::insertFinderPatternsAndSeparators(ByteMatrix& matrix) const {
    const int w = matrix.width(), h = matrix.height();
    const int f = finder_.columns();
    const int s = horizontalSeparator_.columns();
    const int t = verticalSeparator_.rows();
    insertFinderPattern(0, 0, matrix);
    insertFinderPattern(w - f, 0, matrix);
    insertFinderPattern(0, w - f, matrix);
    insertHorizontalSeparator(0, s - 1, matrix);
    insertHorizontalSeparator(w - s, s - 1, matrix);
    insertHorizontalSeparator(0, w - s, matrix);
    insertVerticalSeparator(t, 0, matrix);
    insertVerticalSeparator(h - t - 1, 0, matrix);
    insertVerticalSeparator(t, h - t, matrix);
}

void MatrixBuilder::insertFinderPattern(int x0, int y0, ByteMatrix& matrix) const {
    const char* method = "插入位置探测图";
    if (!hasShape(finder_, 7, 7)) error(method, "方位检测标识异常，不是7*7矩阵。");
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            // Table row y gives the cell's y, table column x its x. The message numbers both from
            // 1.
            if (!isEmptyCell(matrix.get(x0 + x, y0 + y)))
                error(method, "方位检测标识异常，当前位置有空值。当前行索引：" + std::to_string(x0 + x + 1) +
                                  "；列索引：" + std::to_string(y0 + y + 1));
            matrix.set(x0 + x, y0 + y, static_cast<uint8_t>(finder_.at(y, x)));
        }
}

void MatrixBuilder::insertHorizontalSeparator(int x0, int y0, ByteMatrix& matrix) const {
    const char* method = "插入水平分割图";
    if (!hasShape(horizontalSeparator_, 1, 8)) error(method, "无效的水平分割图");
    for (int i = 1; i <= 8; ++i) {
        if (!isEmptyCell(matrix.get(x0 + i - 1, y0)))
            error(method, "矩阵当前操作位数据不为空。i：" + std::to_string(i) + "；x：" + std::to_string(x0) +
                              "；y：" + std::to_string(y0));
        matrix.set(x0 + i - 1, y0, static_cast<uint8_t>(horizontalSeparator_.at(0, i - 1)));
    }
}

void MatrixBuilder::insertVerticalSeparator(int x0, int y0, ByteMatrix& matrix) const {
    const char* method = "插入垂直分割图";
    if (!hasShape(verticalSeparator_, 7, 1)) error(method, "无效的垂直分割图");
    for (int i = 1; i <= 7; ++i) {
        if (!isEmptyCell(matrix.get(x0, y0 + i - 1)))
            error(method, "矩阵当前操作位数据不为空。i：" + std::to_string(i) + "；x：" + std::to_string(x0) +
                              "；y：" + std::to_string(y0));
        matrix.set(x0, y0 + i - 1, static_cast<uint8_t>(verticalSeparator_.at(i - 1, 0)));
    }
}

void MatrixBuilder::insertDarkModule(ByteMatrix& matrix) const {
    const int h = matrix.height();
    // Version 1 (h = 21) puts the dark module at (8, 13). A cell that already holds 0 is reported.
    if (matrix.get(8, h - 8) == 0) error("左下角插入黑点", "空值");
    matrix.set(8, h - 8, 1);
}

// Every centre of the version's row is paired with every other, so version 2 (centres 6 and 18)
// tries (6,6), (6,18), (18,6) and (18,18). The first three fall on finder cells that are already
// filled, so only the pattern over x, y 16..20 is placed. The -1 padding is skipped.
void MatrixBuilder::insertAlignmentPatterns(int version, ByteMatrix& matrix) const {
    if (version < 2) return;
    const int row = version - 1;
    const int n = alignmentCentres_.columns();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int y = alignmentCentres_.at(row, i), x = alignmentCentres_.at(row, j);
            if (x == -1 || y == -1) continue;
            if (isEmptyCell(matrix.get(x, y))) insertAlignmentPattern(x - 2, y - 2, matrix);
        }
}

void MatrixBuilder::insertAlignmentPattern(int x0, int y0, ByteMatrix& matrix) const {
    const char* method = "插入方位调整标识";
    if (!hasShape(alignment_, 5, 5)) error(method, "定位探测图矩阵维度不正确");
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            if (!isEmptyCell(matrix.get(x0 + x, y0 + y))) error(method, "值为空");
            matrix.set(x0 + x, y0 + y, static_cast<uint8_t>(alignment_.at(y, x)));
        }
}

void MatrixBuilder::insertTimingPatterns(ByteMatrix& matrix) const {
    const int w = matrix.width();
    // The modules alternate along row 6 and column 6 from p = 8 to w - 9, starting dark: p = 8
    // gives (8 + 1) % 2 = 1. Cells already set, such as an alignment pattern crossing row or
    // column 6, are kept, and a value other than 0, 1 or 255 is reported.
    for (int p = 8; p <= w - 9; ++p) {
        const uint8_t bit = static_cast<uint8_t>((p + 1) % 2);
        for (auto [x, y] : {std::pair{p, 6}, std::pair{6, p}}) {
            const int v = matrix.get(x, y);
            if (!isValidCell(v)) error("插入定位基线", "无效值");
            if (isEmptyCell(v)) matrix.set(x, y, bit);
        }
    }
}

// The 5 bits passed on are the level's format code shifted left by 3, with the mask in the low
// three bits.
int MatrixBuilder::formatWord(const EcLevel& level, int mask) { return formatCodeword(level.formatCode() << 3 | mask); }

int MatrixBuilder::versionWord(int version) { return versionCodeword(version); }

// Expects an empty vector: 5 data bits, then 10 bchCode bits, then the whole vector is replaced by
// ext.xorWith over kFormatMask's 15 bits.
void MatrixBuilder::markTypeInfoBits(const EcLevel& level, int mask, BitVector& bits) const {
    if (mask < 0 || mask > 7) error("标记类型信息位", "掩图无效");
    const int t = (level.formatCode() << 3) | mask;
    bits.appendBits(static_cast<uint32_t>(t), 5);
    bits.appendBits(static_cast<uint32_t>(bchCode(t, kFormatGenerator)), 10);
    BitVector maskBits;
    maskBits.appendBits(kFormatMask, 15);
    BitVectorExt ext;
    ext.setOperand(bits);
    bits = ext.xorWith(maskBits);
}

std::array<std::pair<int, int>, 2> MatrixBuilder::formatCells(int k, int w, int h) const {
    const std::pair<int, int> first{formatCoordinates_.at(k, 0), formatCoordinates_.at(k, 1)};
    // For k < 8 the second copy runs leftwards along row 8 from the right edge, and for k >= 8
    // down column 8 near the bottom. With w = h = 21, k = 0 gives (20, 8) and k = 8 gives (8, 14).
    return {first, k < 8 ? std::pair{w - 1 - k, 8} : std::pair{8, h - 7 + (k - 8)}};
}

void MatrixBuilder::insertTypeInfo(const EcLevel& level, int mask, ByteMatrix& matrix) const {
    if (mask < 0 || mask > 7) error("标记类型信息位", "掩图无效");
    const int word = formatWord(level, mask);
    for (int k = 0; k < 15; ++k)
        for (auto [x, y] : formatCells(k, matrix.width(), matrix.height()))
            matrix.set(x, y, static_cast<uint8_t>((word >> k) & 1));
}

void MatrixBuilder::markVersionInfoBits(int version, BitVector& bits) const {
    bits.appendBits(static_cast<uint32_t>(version), 6);
    bits.appendBits(static_cast<uint32_t>(bchCode(version, kVersionGenerator)), 12);
    // The size check counts the whole vector, so it passes only when the vector started empty.
    if (bits.size() != 18) error("标记版本信息位", "版本信息不为18位");
}

void MatrixBuilder::insertVersionInfo(int version, ByteMatrix& matrix) const {
    if (version < 7) return;
    // Version bit 3i + j goes to (i, h - 11 + j) and to (h - 11 + j, i).
    const int word = versionWord(version), h = matrix.height();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            const uint8_t b = static_cast<uint8_t>((word >> (3 * i + j)) & 1);
            matrix.set(i, h - 11 + j, b);
            matrix.set(h - 11 + j, i, b);
        }
}

void MatrixBuilder::insertDataBits(const BitVector& bits, int mask, ByteMatrix& matrix) const {
    // Mask -1 leaves the data unmasked. Any other value outside 0..7 is reported before any cell
    // changes.
    if (mask != -1) MaskHelper().getDataMaskBit(mask, 0, 0); // reports a mask outside 0..7
    // Column pairs from the right, upwards and downwards in turn; the timing
    // column is never a data column. The data bits are read a byte at a time.
    const int w = matrix.width(), h = matrix.height(), size = bits.size();
    // Bit index i is read from byte i >> 3, starting at that byte's most significant bit.
    const uint8_t* const packed = bits.data();
    uint8_t* const cells = matrix.data();
    int index = 0, direction = -1, y = h - 1;
    unsigned byte = 0; // the current data byte, its next bit at bit 7
    for (int x = w - 1; x > 0; x -= 2) {
        // Column 6 holds the vertical timing pattern. The pairs after (8, 7) are therefore (5, 4),
        // (3, 2) and (1, 0), and the loop ends once x is no longer above 0.
        if (x == 6) x = 5;
        // y carries over between column pairs: when an upward pass leaves at y = -1, direction
        // becomes +1 and y returns to 0, so the next pair runs downwards from the top.
        for (; y >= 0 && y < h; y += direction) {
            uint8_t* const row = cells + static_cast<ptrdiff_t>(y) * w;
            // Within a row the right column of the pair is filled before the left one.
            for (int c = x; c >= x - 1; --c) {
                if (!isEmptyCell(row[c])) continue;
                int b = 0;
                if (index < size) {
                    if ((index & 7) == 0) byte = packed[index >> 3];
                    b = (byte >> 7) & 1;
                    byte <<= 1;
                    ++index;
                }
                // Empty cells past the last data bit take 0, and that 0 is masked like any data
                // bit.
                if (mask != -1) b ^= maskPlaneBit(mask, c, y);
                row[c] = static_cast<uint8_t>(b);
            }
        }
        direction = -direction;
        y += direction;
    }
    // index falls short of size only when the data has more bits than the matrix has empty cells.
    if (index != size)
        error("插入数据信息位", "数据位未被全部填充，n：" + std::to_string(index) + "；位向量大小：" + std::to_string(size));
}

} // namespace qr
