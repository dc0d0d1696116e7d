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
    const std::string utf8 = gb18030::toUtf8(text).value_or(std::string());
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
    MatrixBuilder builder;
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
    QrEncoder().encode(content, *chosen, code);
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

// The dark pixels of one picture row as runs [from, to), and a key that is the
// same for rows with the same runs.
using Runs = std::vector<std::pair<int, int>>;
struct RowRuns {
    const Runs* runs;
    int key;
};

// A width x height 24-bit BMP whose pixel row y (1-based) has the dark runs of
// rowRuns(y - 1). Rows are written bottom-up, each once: a line is drawn when
// its runs or its colour differ from the line before, else copied.
template <typename Rows>
std::vector<uint8_t> writeBmp(int width, int height, int red, int green, int blue, int half, Rows rowRuns) {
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
    std::vector<uint8_t> line(stride, 0);
    int lineKey = 0, lineColour = -1;
    for (int y = height; y >= 1; --y) {
        const int colour = black ? 0 : packColour(static_cast<int>(red - y / 4.0), static_cast<int>(green - y / 2.0), blue - y);
        const RowRuns row = rowRuns(y - 1);
        if (row.key != lineKey || colour != lineColour) {
            const uint8_t px[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                   static_cast<uint8_t>(colour)}; // blue, green, red
            std::fill_n(line.begin(), static_cast<size_t>(width) * 3, uint8_t{255});
            const bool grey = px[0] == px[1] && px[1] == px[2]; // black included: one byte value
            for (auto [from, to] : *row.runs) {
                if (grey)
                    std::fill(line.begin() + 3 * from, line.begin() + 3 * to, px[0]);
                else
                    for (int x = from; x < to; ++x) std::copy_n(px, 3, line.begin() + 3 * x);
            }
            lineKey = row.key;
            lineColour = colour;
        }
        bmp.insert(bmp.end(), line.begin(), line.end());
        if (low <= y && y <= high && blankFrom <= blankTo)
            std::fill(bmp.end() - static_cast<ptrdiff_t>(stride) + 3 * (blankFrom - 1),
                      bmp.end() - static_cast<ptrdiff_t>(stride) + 3 * blankTo, uint8_t{255});
    }
    return bmp;
}

} // namespace

std::vector<uint8_t> createQrPicture(std::string_view content, std::optional<std::string_view> level, int width,
                                     int height, int red, int green, int blue, int blankHalf) {
    const QrCode code = encodeSymbol(content, level);
    if (width <= 0) width = 100;
    if (height <= 0) height = 100;
    // The picture of scaleMatrix and drawPicture, without the scaled matrix: the
    // runs of a module row are found once, for its first pixel row.
    const ByteMatrix& m = code.matrix;
    const int w = m.width(), h = m.height();
    const Scaling g = scaling(w, h, width, height);
    Runs runs;
    int found = -2;
    return writeBmp(width, height, red, green, blue, blankHalf, [&](int i) {
        const int r = i >= g.top && i < g.top + h * g.s ? (i - g.top) / g.s : -1; // -1: margin
        if (r != found) {
            runs.clear();
            for (int c = 0; r >= 0 && c < w; ++c) {
                if (m.get(c, r) != 1) continue;
                int end = c + 1;
                while (end < w && m.get(end, r) == 1) ++end;
                const int from = g.left + c * g.s, to = std::min(g.left + end * g.s, width);
                if (from < to) runs.emplace_back(from, to);
                c = end;
            }
            found = r;
        }
        return RowRuns{&runs, r};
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
    Runs runs;
    int key = -1;
    return writeBmp(width, height, red, green, blue, half, [&](int i) {
        const uint8_t* row = scaled.data() + static_cast<ptrdiff_t>(i) * W;
        if (i + 1 >= height || std::memcmp(row, row + W, static_cast<size_t>(width)) != 0) {
            runs.clear();
            for (int x = 0; x < width; ++x) {
                if (row[x] != 1) continue;
                int end = x + 1;
                while (end < width && row[end] == 1) ++end;
                runs.emplace_back(x, end);
                x = end;
            }
            key = i;
        }
        return RowRuns{&runs, key};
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
