#include "QrEncoder.h"

#include "EncoderError.h"
#include "GF256.h"
#include "Gb18030.h"
#include "MaskRules.h"
#include "MatrixBuilder.h"
#include "ReedSolomon.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>

namespace qr {

namespace {

// 7.4.4, table 5: alphanumeric codes of the byte values 0..95.
constexpr const char* kAlphanumericTable =
    "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,36,-1,-1,-1,37,38,"
    "-1,-1,-1,-1,39,40,-1,41,42,43,0,1,2,3,4,5,6,7,8,9,44,-1,-1,-1,-1,-1,-1,10,11,12,13,14,15,16,17,18,19,20,21,22,23,"
    "24,25,26,27,28,29,30,31,32,33,34,35,-1,-1,-1,-1,-1";

} // namespace

bool QrCode::isValid() const {
    return version != -1 && sideLength != -1 && mask != -1 && totalCodewords != -1 && dataCodewords != -1 &&
           ecCodewords != -1 && numBlocks != -1;
}

QrEncoder::QrEncoder() : alphanumericTable_(parseIntList(kAlphanumericTable, ",")) {}

int QrEncoder::alphanumericCode(int value) const {
    if (value >= 0 && value < static_cast<int>(alphanumericTable_.size()))
        return alphanumericTable_[static_cast<size_t>(value)];
    return -1;
}

const Mode& QrEncoder::chooseMode(std::string_view text) const {
    bool digit = false, alphanumeric = false;
    for (char ch : text) {
        const int c = static_cast<unsigned char>(ch);
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (alphanumericCode(c) == -1) {
            return byteMode();
        } else {
            alphanumeric = true;
        }
    }
    return (alphanumeric || digit) ? alphanumericMode() : byteMode();
}

void QrEncoder::appendBytes(std::string_view text, const Mode& mode, BitVector& bits) const {
    if (mode.name() == alphanumericMode().name())
        appendAlphanumericBytes(text, bits);
    else
        appendByteModeBytes(text, bits);
}

void QrEncoder::appendAlphanumericBytes(std::string_view text, BitVector& bits) const {
    const char* method = "追加字母数字字节";
    if (text.size() > kMaxContentBytes) fail(className_, "初始化二维码", "");
    size_t i = 0;
    while (i < text.size()) {
        const int c1 = alphanumericCode(static_cast<unsigned char>(text[i]));
        if (c1 == -1) fail(className_, method, "无效值");
        if (i + 1 < text.size()) {
            const int c2 = alphanumericCode(static_cast<unsigned char>(text[i + 1]));
            if (c2 == -1) fail(className_, method, "无效值");
            bits.appendBits(static_cast<uint32_t>(c1 * 45 + c2), 11);
            i += 2;
        } else {
            bits.appendBits(static_cast<uint32_t>(c1), 6);
            i += 1;
        }
    }
}

void QrEncoder::appendByteModeBytes(std::string_view text, BitVector& bits) const {
    // Bounded before it is converted: no version holds more, and the bit count
    // stays far from overflowing.
    if (text.size() > kMaxContentBytes) fail(className_, "初始化二维码", "");
    const std::string utf8 = gb18030::toUtf8(text).value_or(std::string());
    if (utf8.size() > kMaxDataBytes) fail(className_, "初始化二维码", "");
    for (char b : utf8) bits.appendBits(static_cast<unsigned char>(b), 8);
}

void QrEncoder::initQrCode(int n, const EcLevel& level, const Mode& mode, QrCode& code) const {
    code.level = level;
    code.mode = mode;
    for (const Version& v : versions()) {
        const int total = v.totalCodewords();
        const EcBlocks& blocks = v.ecBlocksFor(level);
        const int data = total - blocks.totalEc();
        if (data >= n + 3) {
            code.version = v.number();
            code.totalCodewords = total;
            code.dataCodewords = data;
            code.numBlocks = blocks.numBlocks();
            code.ecCodewords = blocks.totalEc();
            code.sideLength = v.sideLength();
            return;
        }
    }
    fail(className_, "初始化二维码", "");
}

void QrEncoder::appendModeInfo(const Mode& mode, BitVector& bits) const {
    bits.appendBits(static_cast<uint32_t>(mode.indicator()), 4);
}

void QrEncoder::appendLengthInfo(int count, int version, const Mode& mode, BitVector& bits) const {
    const int width = mode.countWidth(versions()[static_cast<size_t>(version - 1)]);
    if (static_cast<long long>(count) > (1LL << width) - 1) fail(className_, "追加长度信息", "要添加信息过多");
    bits.appendBits(static_cast<uint32_t>(count), width);
}

void QrEncoder::terminateBits(int dataCodewords, BitVector& bits) const {
    const char* method = "结束数据位";
    const int capacity = 8 * dataCodewords;
    if (bits.size() > capacity) fail(className_, method, "数据无法填充");
    if (bits.size() < capacity) bits.appendBits(0, 4);
    while ((bits.size() & 7) != 0) bits.appendBit(0);
    if ((bits.size() & 7) != 0) fail(className_, method, "位数不是8的倍数");
    const int pads = dataCodewords - bits.size() / 8;
    for (int i = 0; i < pads; ++i) bits.appendBits((i & 1) == 0 ? 236 : 17, 8);
    if (bits.size() != capacity) fail(className_, method, "位长度不等于容量");
}

std::pair<int, int> QrEncoder::blockSizesForId(int total, int data, int blocks, int b) const {
    if (b >= blocks) fail(className_, "根据块ID取数据字节数和容错字节数", "无效值");
    const int longBlocks = total % blocks;
    const int shortBlocks = blocks - longBlocks;
    const int shortTotal = total / blocks;
    const int longTotal = shortTotal + 1;
    const int shortData = data / blocks;
    const int longData = shortData + 1;
    if (b < shortBlocks) return {shortData, shortTotal - shortData};
    return {longData, longTotal - longData};
}

void QrEncoder::interleaveWithEcBytes(const BitVector& bits, int total, int data, int blocks,
                                      BitVector& result) const {
    const char* method = "交错容错字节";
    if (bits.sizeInBytes() != data) fail(className_, method, "位数和数据字节数不匹配");
    // Each block's data bytes stay in the packed bits; its check bytes go to
    // one buffer for all blocks.
    struct Block {
        int dataAt, dataCount, ecAt, ecCount;
    };
    std::vector<Block> list;
    list.reserve(static_cast<size_t>(std::max(blocks, 0)));
    std::vector<uint8_t> ec(static_cast<size_t>(std::max(total, 0)));
    const uint8_t* packed = bits.data();
    int offset = 0, ecOffset = 0, maxData = 0, maxEc = 0;
    for (int b = 0; b < blocks; ++b) {
        const auto [d, e] = blockSizesForId(total, data, blocks, b);
        if (offset + d > data) fail(className_, method, "数据字节数写偏移量不匹配");
        if (ecOffset + e > total) fail(className_, method, "交错出错");
        RsEncoder encoder;
        encoder.init(qrField());
        encoder.encode(packed + offset, d, e, ec.data() + ecOffset);
        list.push_back({offset, d, ecOffset, e});
        maxData = std::max(maxData, d);
        maxEc = std::max(maxEc, e);
        offset += d;
        ecOffset += e;
    }
    if (offset != data) fail(className_, method, "数据字节数写偏移量不匹配");
    for (int i = 0; i < maxData; ++i)
        for (const Block& b : list)
            if (b.dataCount > i) result.appendBits(packed[b.dataAt + i], 8);
    for (int i = 0; i < maxEc; ++i)
        for (const Block& b : list)
            if (b.ecCount > i) result.appendBits(ec[static_cast<size_t>(b.ecAt + i)], 8);
    if (result.sizeInBytes() != total) fail(className_, method, "交错出错");
}

void QrEncoder::encode(std::string_view content, const EcLevel& level, QrCode& code) const {
    // Longer content fits no version whatever its mode: refused before any bit.
    if (content.size() > kMaxContentBytes) fail(className_, "初始化二维码", "");
    const Mode& mode = chooseMode(content);
    BitVector dataBits;
    appendBytes(content, mode, dataBits);
    initQrCode(dataBits.sizeInBytes(), level, mode, code);
    BitVector header;
    appendModeInfo(mode, header);
    const int count = mode.name() == byteMode().name() ? dataBits.sizeInBytes() : static_cast<int>(content.size());
    appendLengthInfo(count, code.version, mode, header);
    // Data bits join the header in order (the header need not end on a byte).
    BitVectorExt joined;
    joined.setOperand(header);
    joined.appendBitVector(dataBits);
    header = joined.operand();
    terminateBits(code.dataCodewords, header);

    BitVector finalBits;
    interleaveWithEcBytes(header, code.totalCodewords, code.dataCodewords, code.numBlocks, finalBits);
    ByteMatrix matrix;
    matrix.init(code.sideLength, code.sideLength);
    code.mask = chooseMask(finalBits, *code.level, code.version, matrix); // leaves the chosen build
    code.matrix = std::move(matrix);
    if (!code.isValid()) fail(className_, "编码", "无效的二维码");
}

int QrEncoder::maskPenalty(const ByteMatrix& matrix) const {
    return MaskHelper().penaltySum(matrix);
}

int QrEncoder::chooseMask(const BitVector& bits, const EcLevel& level, int version, ByteMatrix& matrix) const {
    // The function patterns and the unmasked data are placed once, with the
    // format bits of mask 0, and packed into rows and columns; each trial
    // works on those.
    // Builds are pure functions of their inputs, so one builder, its pattern
    // tables parsed once, serves every symbol and thread.
    static const MatrixBuilder builder;
    if (matrix.width() > 64 * MaskPlanes::kWords || matrix.height() > 64 * MaskPlanes::kWords) {
        // Wider than any symbol: a full build and score per mask.
        int bestPenalty = INT_MAX, bestMask = -1;
        for (int mask = 0; mask < 8; ++mask) {
            builder.buildMatrix(bits, level, version, mask, matrix);
            const int p = maskPenalty(matrix);
            if (p < bestPenalty) {
                bestPenalty = p;
                bestMask = mask;
            }
        }
        builder.buildMatrix(bits, level, version, bestMask, matrix);
        return bestMask;
    }
    builder.clearMatrix(matrix);
    builder.insertBasicPatterns(version, matrix);
    builder.insertTypeInfo(level, 0, matrix);
    builder.insertVersionInfo(version, matrix);
    const BitLines dataRows(matrix, 255);
    const BitLines dataColumns = dataRows.transposed();
    builder.insertDataBits(bits, -1, matrix);
    const BitLines placedRows(matrix);
    const BitLines placedColumns = placedRows.transposed();

    const int w = matrix.width(), h = matrix.height();
    std::array<std::array<std::pair<int, int>, 2>, 15> formatCells;
    for (int k = 0; k < 15; ++k) formatCells[static_cast<size_t>(k)] = builder.formatCells(k, w, h);
    // The trial of a mask: its plane over the data cells, and the format bits in
    // which its word differs from mask 0's flipped.
    auto trial = [&](int mask, const BitLines& placed, const BitLines& data, bool byRows, BitLines& out) {
        applyMask(placed, data, mask, byRows, out);
        const int flips = MatrixBuilder::formatWord(level, mask) ^ MatrixBuilder::formatWord(level, 0);
        for (int k = 0; k < 15; ++k)
            if ((flips >> k) & 1)
                for (auto [x, y] : formatCells[static_cast<size_t>(k)]) {
                    if (byRows)
                        out.flip(y, x);
                    else
                        out.flip(x, y);
                }
    };
    BitLines rows = placedRows, columns = placedColumns;
    int bestPenalty = INT_MAX;
    int bestMask = -1;
    for (int mask = 0; mask < 8; ++mask) {
        // The rules add up one by one, the rows' first; a trial whose sum
        // reaches the best so far cannot win (ties go to the lower mask), so the
        // rest, the columns included, is not scored.
        trial(mask, placedRows, dataRows, true, rows);
        int p = blockPenalty(rows);
        if (p < bestPenalty) p += runPenalty(rows);
        if (p < bestPenalty) p += finderPenalty(rows);
        if (p < bestPenalty) {
            trial(mask, placedColumns, dataColumns, false, columns);
            p += runPenalty(columns);
        }
        if (p < bestPenalty) p += finderPenalty(columns);
        if (p < bestPenalty) p += darkPenalty(rows.darkCount(), w * h);
        if (p < bestPenalty) {
            bestPenalty = p;
            bestMask = mask;
        }
    }

    // The matrix becomes the build with the chosen mask: its data cells flipped
    // and its format bits.
    for (int y = 0; y < h; ++y)
        for (int j = 0; j < dataRows.words(); ++j)
            for (uint64_t flip = dataRows.dark(y)[j] & kMaskPlanes.rows[bestMask][y % 12][j]; flip != 0; flip &= flip - 1)
                matrix.data()[static_cast<ptrdiff_t>(y) * w + 64 * j + std::countr_zero(flip)] ^= 1;
    builder.insertTypeInfo(level, bestMask, matrix);
    return bestMask;
}

QrCode encodeSymbol(std::string_view content, std::optional<std::string_view> level) {
    if (content.find_first_not_of(' ') == std::string_view::npos) fail(kModuleName, "编码", "没有编码内容");
    const EcLevel* chosen = &ecLevels()[0];
    if (level) {
        std::string upper(*level);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        chosen = nullptr;
        for (const EcLevel& l : ecLevels())
            if (l.name() == upper) {
                chosen = &l;
                break;
            }
        if (!chosen) fail(kModuleName, "创建二维码", "容错等级必须为L、M、Q、H四个之一。");
    }
    QrCode code;
    static const QrEncoder encoder; // its tables parsed once; encoding changes nothing in it
    encoder.encode(content, *chosen, code);
    return code;
}

namespace {

// Where a symbol of w x h modules lands in a width x height picture: a W x H
// scaled matrix, s pixels per module, the symbol's top-left pixel at (left, top).
struct Scaling {
    int W, H, s, left, top;
};

Scaling scaling(int w, int h, int width, int height) {
    const int W = std::max(width, w + 4), H = std::max(height, h + 4);
    const int s = std::max(1, static_cast<int>(std::min(static_cast<double>(W) / (w + 4), static_cast<double>(H) / (h + 4))));
    return {W, H, s, (W - w * s) / 2, (H - h * s) / 2};
}

// The cells of one picture row: count cells from `cells` (1 dark), each scale
// pixels wide, the first at pixel `left`; none for a light row. Rows with the
// same key have the same cells.
struct RowCells {
    const uint8_t* cells = nullptr;
    int count = 0, scale = 1, left = 0, key = -1;
};

// Paints black and white cells into a line of 24-bit pixels. Module colours
// do not predict, so nothing branches on them: at small scales four cells go
// at once as one of the 16 patterns four cells can make, from a table small
// enough to stay in the first-level cache; at larger scales (fewer cells) a
// cell is one block of bytes.
template <int Scale>
int paintBlackGroups(const uint8_t* cells, int count, uint8_t* out) {
    constexpr size_t cell = 3 * Scale, group = 4 * cell;
    static const std::array<uint8_t, 16 * group> patterns = [] {
        std::array<uint8_t, 16 * group> table{};
        for (size_t bits = 0; bits < 16; ++bits)
            for (size_t k = 0; k < 4; ++k)
                std::fill_n(&table[bits * group + k * cell], cell, (bits >> k & 1) != 0 ? 0 : 255);
        return table;
    }();
    int c = 0;
    for (; c + 4 <= count; c += 4, out += group) {
        const unsigned bits = unsigned{cells[c] == 1} | unsigned{cells[c + 1] == 1} << 1 |
                              unsigned{cells[c + 2] == 1} << 2 | unsigned{cells[c + 3] == 1} << 3;
        std::memcpy(out, &patterns[bits * group], group);
    }
    return c; // the cells painted
}

void paintBlack(const uint8_t* cells, int count, int scale, uint8_t* out) {
    int done = 0;
    switch (scale) {
    case 1: done = paintBlackGroups<1>(cells, count, out); break;
    case 2: done = paintBlackGroups<2>(cells, count, out); break;
    case 3: done = paintBlackGroups<3>(cells, count, out); break;
    case 4: done = paintBlackGroups<4>(cells, count, out); break;
    case 5: done = paintBlackGroups<5>(cells, count, out); break;
    case 6: done = paintBlackGroups<6>(cells, count, out); break;
    case 7: done = paintBlackGroups<7>(cells, count, out); break;
    case 8: done = paintBlackGroups<8>(cells, count, out); break;
    default: break;
    }
    const size_t cell = 3 * static_cast<size_t>(scale);
    const uint8_t shade[2] = {255, 0};
    out += done * cell;
    for (int c = done; c < count; ++c, out += cell) std::memset(out, shade[cells[c] == 1], cell);
}

// The same in any colour px (blue, green, red), for the shaded pictures whose
// colour changes from row to row.
void paintCells(const uint8_t* cells, int count, int scale, const uint8_t px[3], uint8_t* out) {
    for (int c = 0; c < count; ++c, out += 3 * scale)
        if (cells[c] == 1)
            for (int k = 0; k < scale; ++k) std::copy_n(px, 3, out + 3 * k);
}

// A width x height 24-bit BMP whose pixel row y (1-based) has the cells of
// rowCells(y - 1); cells past the right edge are cut off. Rows are written
// bottom-up, each once: a line is painted when its cells or its colour differ
// from the line before, else copied.
template <typename Rows>
std::vector<uint8_t> writeBmp(int width, int height, int red, int green, int blue, int half, int extent,
                              Rows rowCells) {
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const size_t imageSize = stride * static_cast<size_t>(height);
    std::vector<uint8_t> bmp(54, 0);
    bmp.reserve(54 + imageSize);
    auto put16 = [&](size_t at, uint32_t v) {
        bmp[at] = static_cast<uint8_t>(v);
        bmp[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(54 + imageSize));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height)); // positive: rows stored bottom-up
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<uint32_t>(imageSize));
    put32(38, 3780); // 96 dpi
    put32(42, 3780);

    const bool black = red == 255 && green == 255 && blue == 255;
    // The blank square, 1-based, both ways.
    const int low = static_cast<int>(width / 2.0 - half);
    const int high = static_cast<int>(height / 2.0 + half);
    const int blankFrom = std::max(low, 1), blankTo = std::min(high, width);
    // Room for every cell's pixels, those past the edge included.
    std::vector<uint8_t> line(std::max(stride, 3 * static_cast<size_t>(extent)), 0);
    int lineKey = -2, lineColour = -1;
    for (int y = height; y >= 1; --y) {
        const int colour = black ? 0 : packColour(static_cast<int>(red - y / 4.0), static_cast<int>(green - y / 2.0), blue - y);
        const RowCells row = rowCells(y - 1);
        if (row.key != lineKey || colour != lineColour) {
            const uint8_t px[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                   static_cast<uint8_t>(colour)}; // blue, green, red
            // White where no cell covers; a black cell covers all of its pixels.
            const ptrdiff_t cellsFrom = row.cells ? 3 * static_cast<ptrdiff_t>(row.left) : 0;
            const ptrdiff_t cellsTo = row.cells && black ? cellsFrom + 3 * static_cast<ptrdiff_t>(row.count) * row.scale : cellsFrom;
            std::fill(line.begin(), line.begin() + cellsFrom, uint8_t{255});
            std::fill(line.begin() + cellsTo, line.end(), uint8_t{255});
            uint8_t* out = line.data() + cellsFrom;
            if (row.cells && black) {
                paintBlack(row.cells, row.count, row.scale, out);
            } else if (row.cells) {
                paintCells(row.cells, row.count, row.scale, px, out);
            }
            std::fill(line.begin() + 3 * width, line.begin() + static_cast<ptrdiff_t>(stride), uint8_t{0});
            lineKey = row.key;
            lineColour = colour;
        }
        bmp.insert(bmp.end(), line.begin(), line.begin() + static_cast<ptrdiff_t>(stride));
        if (low <= y && y <= high && blankFrom <= blankTo)
            std::fill(bmp.end() - static_cast<ptrdiff_t>(stride) + 3 * (blankFrom - 1),
                      bmp.end() - static_cast<ptrdiff_t>(stride) + 3 * blankTo, uint8_t{255});
    }
    return bmp;
}

} // namespace

std::vector<uint8_t> createQrPicture(std::string_view content, std::optional<std::string_view> level, int width,
                                     int height, int red, int green, int blue, int blankHalf) {
    return symbolPicture(encodeSymbol(content, level), width, height, red, green, blue, blankHalf);
}

std::vector<uint8_t> symbolPicture(const QrCode& code, int width, int height, int red, int green, int blue,
                                   int blankHalf) {
    if (width <= 0) width = 100;
    if (height <= 0) height = 100;
    // The picture of scaleMatrix and drawPicture, without the scaled matrix:
    // each pixel row is painted from its module row.
    const ByteMatrix& m = code.matrix;
    const int w = m.width(), h = m.height();
    const Scaling g = scaling(w, h, width, height);
    const int count = std::clamp((width - g.left + g.s - 1) / g.s, 0, w); // modules at least partly inside
    return writeBmp(width, height, red, green, blue, blankHalf, g.left + count * g.s, [&](int i) {
        const int r = i >= g.top && i < g.top + h * g.s ? (i - g.top) / g.s : -1; // -1: margin
        if (r < 0) return RowCells{};
        return RowCells{m.data() + static_cast<ptrdiff_t>(r) * w, count, g.s, g.left, r};
    });
}

ByteMatrix scaleMatrix(const QrCode& code, int width, int height) {
    const ByteMatrix& m = code.matrix;
    const int w = m.width(), h = m.height();
    const Scaling g = scaling(w, h, width, height);
    ByteMatrix scaled;
    scaled.init(g.W, g.H);
    uint8_t* out = scaled.data();
    for (int r = 0; r < h; ++r) {
        uint8_t* row = out + static_cast<ptrdiff_t>(g.top + r * g.s) * g.W + g.left;
        for (int c = 0; c < w; ++c) std::fill_n(row + c * g.s, g.s, m.get(c, r) == 1 ? 1 : 0);
        for (int k = 1; k < g.s; ++k) std::copy_n(row, w * g.s, row + static_cast<ptrdiff_t>(k) * g.W);
    }
    return scaled;
}

int packColour(int r, int g, int b) {
    auto clamp = [](int v) { return v >= 255 ? 255 : v < 1 ? 0 : v; };
    return clamp(r) + clamp(g) * 256 + clamp(b) * 65536;
}

std::vector<uint8_t> drawPicture(const ByteMatrix& scaled, int width, int height, int red, int green, int blue,
                                 int half) {
    const int W = scaled.width();
    int key = -1;
    return writeBmp(width, height, red, green, blue, half, width, [&](int i) {
        const uint8_t* row = scaled.data() + static_cast<ptrdiff_t>(i) * W;
        // Rows go bottom-up: the line before is row i + 1.
        if (i + 1 >= height || std::memcmp(row, row + W, static_cast<size_t>(width)) != 0) key = i;
        return RowCells{row, width, 1, 0, key};
    });
}

std::string matrixText(const ByteMatrix& matrix) {
    std::string out;
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) out += matrix.get(x, y) == 1 ? '#' : '.';
        out += '\n';
    }
    return out;
}

void warmUpTables() {
    modes();
    versions();
    ecLevels();
    qrField();
    secondField();
}

} // namespace qr
