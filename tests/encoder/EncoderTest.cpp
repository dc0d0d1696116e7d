/*
 * Tests the QR encoder step by step: mode choice, packing, choosing a version, header and padding,
 * interleaving blocks with Reed–Solomon bytes, choosing a mask, scaling the matrix, and painting a
 * 24-bit BMP. The dataCodewords helper repeats encode's steps in order so that each stage can be
 * checked against known codewords. Errors come out as reports that are caught and compared as
 * text. Pictures are checked pixel by pixel through a small BMP reader and against
 * drawPicture(scaleMatrix(...)), which also checks that createQrPicture gives the same result both
 * ways.
 */
#include "QrEncoder.h"
#include "ReportCatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <climits>
#include <stdexcept>
#include <thread>
#include <sys/mman.h>

#include "MatrixBuilder.h"
#include "ReedSolomon.h"

using namespace qr;

namespace {

// Throws when no level has that name, so a mistyped level fails the test instead of falling back
// to some other level.
const EcLevel& level(const char* name) {
    for (const EcLevel& l : ecLevels())
        if (l.name() == name) return l;
    throw std::logic_error("no level");
}

// bytes() returns the whole store (at least 32 bytes), so only the first sizeInBytes bytes are
// taken as codewords.
std::vector<int> codewords(const BitVector& bits) {
    std::vector<int> out;
    const auto bytes = bits.bytes();
    for (int i = 0; i < bits.sizeInBytes(); ++i) out.push_back(bytes[static_cast<size_t>(i)]);
    return out;
}

// Mode choice, packing, version choice, header and padding, as encode does them.
BitVector dataCodewords(std::string_view text, const EcLevel& l, QrCode& code) {
    // initQrCode needs the packed byte count before the header is built, because the width of the
    // length field depends on the version it picks.
    QrEncoder e;
    const Mode& mode = e.chooseMode(text);
    BitVector data;
    e.appendBytes(text, mode, data);
    e.initQrCode(data.sizeInBytes(), l, mode, code);
    BitVector header;
    e.appendModeInfo(mode, header);
    // Byte mode counts the converted bytes, whose number can differ from the input's, while the
    // other modes count characters.
    const int count = mode.name() == byteMode().name() ? data.sizeInBytes() : static_cast<int>(text.size());
    e.appendLengthInfo(count, code.version, mode, header);
    for (int i = 0; i < data.size(); ++i) header.appendBit(data.getBit(i));
    e.terminateBits(code.dataCodewords, header);
    return header;
}

// Reads a pixel of a bottom-up 24-bit BMP as 0xRRGGBB.
int pixel(const std::vector<uint8_t>& bmp, int x, int y) {
    // Takes width and height from their header fields, skips the 54-byte header, and pads each row
    // to a multiple of 4 bytes. Rows are stored bottom-up, so y is flipped, and each pixel is
    // stored blue, green, red.
    const int width = bmp[18] | bmp[19] << 8;
    const int height = bmp[22] | bmp[23] << 8;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const uint8_t* p = bmp.data() + 54 + stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
    return p[2] << 16 | p[1] << 8 | p[0];
}

const std::string kChinese = "\xD6\xD0\xCE\xC4"; // 中文 in GB18030

} // namespace

TEST(DataEncoding, HelloWorldAtQ) {
    QrEncoder e;
    EXPECT_EQ(e.chooseMode("HELLO WORLD").name(), "字母数字");
    BitVector packed;
    e.appendAlphanumericBytes("HELLO WORLD", packed);
    BitVector expected;
    // Each pair packs as 45 × first + second in 11 bits, and the odd last character packs in 6
    // bits.
    for (int v : {779, 966, 1116, 1464, 1236}) expected.appendBits(static_cast<uint32_t>(v), 11);
    expected.appendBits(13, 6);
    EXPECT_EQ(packed.toText(), expected.toText());
    QrCode code;
    BitVector bits = dataCodewords("HELLO WORLD", level("Q"), code);
    EXPECT_EQ(code.version, 1);
    // 32 is the mode bits 0010 followed by the start of the 9-bit count 11 (000001011). The tail
    // is padding that alternates between 236 and 17.
    EXPECT_EQ(codewords(bits), (std::vector<int>{32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236}));
}

TEST(DataEncoding, DigitsUseTheAlphanumericMode) {
    QrEncoder e;
    EXPECT_EQ(e.chooseMode("12345").name(), "字母数字");
    BitVector packed;
    e.appendAlphanumericBytes("12345", packed);
    BitVector expected;
    // 47 = 1×45+2 and 139 = 3×45+4, and the odd last digit 5 takes 6 bits.
    expected.appendBits(47, 11);
    expected.appendBits(139, 11);
    expected.appendBits(5, 6);
    EXPECT_EQ(packed.toText(), expected.toText());
}

TEST(DataEncoding, ModeChoice) {
    QrEncoder e;
    struct { std::string text; const char* mode; } cases[] = {
        {"HELLO WORLD", "字母数字"}, {"hello", "字节"}, {kChinese, "字节"}, {"A$%*+-./:", "字母数字"},
        {"", "字节"}, {std::string("A\0B", 3), "字节"}};
    // Lower case, non-ASCII bytes, empty text and an embedded NUL each fall to byte mode.
    for (const auto& c : cases) EXPECT_EQ(e.chooseMode(c.text).name(), c.mode) << c.text;
}

TEST(DataEncoding, ByteModeCarriesUtf8) {
    QrEncoder e;
    BitVector bits;
    e.appendByteModeBytes(kChinese, bits);
    // Input is read as GB18030 and written as UTF-8, so two 2-byte characters become six bytes.
    EXPECT_EQ(codewords(bits), (std::vector<int>{0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}));
    // A character outside GB2312 (here U+20000 in its four-byte GB18030 form) still converts.
    BitVector wide;
    e.appendByteModeBytes("\x95\x32\x82\x36", wide);
    EXPECT_EQ(codewords(wide), (std::vector<int>{0xF0, 0xA0, 0x80, 0x80}));
    // Bytes that are not GB18030 give no data at all.
    BitVector invalid;
    // A byte that is not valid GB18030 gives no bits at all, not just the part before it.
    e.appendByteModeBytes("abc\xFF", invalid);
    EXPECT_EQ(invalid.size(), 0);
}

TEST(DataEncoding, VersionChoiceLeavesThreeSpareBytes) {
    QrCode c23, c24;
    // 23 'A' pack into 11×11+6 = 127 bits, which is 16 bytes, and 16+3 fits version 1-L's 19 data
    // codewords. 24 'A' pack into 132 bits, which is 17 bytes, so the symbol moves to version 2.
    dataCodewords(std::string(23, 'A'), level("L"), c23);
    dataCodewords(std::string(24, 'A'), level("L"), c24);
    EXPECT_EQ(c23.version, 1);
    EXPECT_EQ(c24.version, 2);
}

TEST(DataEncoding, Reports) {
    ReportCatcher catcher;
    QrEncoder e;
    BitVector bits;
    // In order: lower case in alphanumeric data; a count of 512, which does not fit the length
    // field of version 1 alphanumeric; 3000 bytes, which no version holds (empty message); 16 bits
    // into a 1-byte capacity; block id 4 of 4 blocks; 8 bits where 13 data bytes are declared.
    EXPECT_EQ(catcher.reportOf([&] { e.appendAlphanumericBytes("Ab", bits); }), report("编码类", "追加字母数字字节", "无效值"));
    EXPECT_EQ(catcher.reportOf([&] { e.appendLengthInfo(512, 1, alphanumericMode(), bits); }),
              report("编码类", "追加长度信息", "要添加信息过多"));
    QrCode code;
    EXPECT_EQ(catcher.reportOf([&] { e.initQrCode(3000, level("L"), byteMode(), code); }), report("编码类", "初始化二维码", ""));
    BitVector full;
    full.appendBits(0, 16);
    EXPECT_EQ(catcher.reportOf([&] { e.terminateBits(1, full); }), report("编码类", "结束数据位", "数据无法填充"));
    EXPECT_EQ(catcher.reportOf([&] { e.blockSizesForId(134, 62, 4, 4); }),
              report("编码类", "根据块ID取数据字节数和容错字节数", "无效值"));
    BitVector short1;
    short1.appendBits(0, 8);
    BitVector result;
    EXPECT_EQ(catcher.reportOf([&] { e.interleaveWithEcBytes(short1, 26, 13, 1, result); }),
              report("编码类", "交错容错字节", "位数和数据字节数不匹配"));
}

// The bound the encoder checks first is the version table's own largest
// capacity, and content beyond it (of any length a size_t can give) is reported
// as no version holding it before a bit is made or a byte converted.
TEST(DataEncoding, ContentBeyondEveryVersionIsRefusedFirst) {
    const Version& v40 = versions().back();
    // The same three spare bytes as in the version choice, taken from version 40-L.
    EXPECT_EQ(static_cast<size_t>(v40.totalCodewords() - v40.ecBlocksFor(level("L")).totalEc() - 3), kMaxDataBytes);

    ReportCatcher catcher;
    const std::string tooLong = report("编码类", "初始化二维码", "");
    // A view of 1 GiB that is never read past its first byte: only its length
    // is looked at (the pages are mapped but never touched).
    const size_t huge = size_t{1} << 30;
    // A read-only anonymous mapping with MAP_NORESERVE holds a gigabyte without using memory, and
    // its pages read as zeros.
    void* pages = ::mmap(nullptr, huge, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const std::string_view gigabyte(static_cast<const char*>(pages), huge);
    const std::string overAlnum(kMaxContentBytes + 1, 'A');
    struct Case {
        std::string_view content;
        const char* what;
    } cases[] = {
        {gigabyte, "1 GiB of NUL bytes (byte mode)"},
        {overAlnum, "alphanumeric, one byte over"},
    };
    for (const Case& c : cases) EXPECT_EQ(catcher.reportOf([&] { encodeSymbol(c.content, "L"); }), tooLong) << c.what;
    QrEncoder e;
    BitVector bits;
    // Both append methods refuse on length alone, before converting or packing, so bits stays
    // empty.
    EXPECT_EQ(catcher.reportOf([&] { e.appendByteModeBytes(gigabyte, bits); }), tooLong);
    EXPECT_EQ(catcher.reportOf([&] { e.appendAlphanumericBytes(gigabyte, bits); }), tooLong);
    EXPECT_EQ(bits.size(), 0);
    // 2,954 UTF-8 bytes from fewer GB18030 bytes: refused after the conversion.
    std::string chinese;
    // The GB18030 length passes the first bound, but the text grows by half when it becomes UTF-8.
    for (int i = 0; i < 985; ++i) chinese += "\xD6\xD0"; // 中: 2 bytes here, 3 in UTF-8
    EXPECT_EQ(catcher.reportOf([&] { e.appendByteModeBytes(chinese, bits); }), tooLong);
    EXPECT_EQ(bits.size(), 0);
    ::munmap(pages, huge);
    // The longest that fit still do.
    EXPECT_EQ(encodeSymbol(std::string(4295, 'A'), "L").version, 40);
    EXPECT_EQ(encodeSymbol(std::string(kMaxDataBytes, 'a'), "L").version, 40);
}

TEST(Interleaving, Version5QColumnOrder) {
    QrEncoder e;
    struct { int b, data, ec; } sizes[] = {{0, 15, 18}, {1, 15, 18}, {2, 16, 18}, {3, 16, 18}};
    // Version 5-Q: 72 check bytes over 4 blocks give 18 each. The 62 data bytes split as 15, 15,
    // 16, 16, so the shorter blocks come first.
    for (auto s : sizes) EXPECT_EQ(e.blockSizesForId(134, 62, 4, s.b), std::make_pair(s.data, s.ec));
    BitVector data;
    for (int i = 0; i < 62; ++i) data.appendBits(static_cast<uint32_t>(i), 8); // codeword i has value i
    BitVector result;
    e.interleaveWithEcBytes(data, 134, 62, 4, result);
    auto out = codewords(result);
    ASSERT_EQ(out.size(), 134u);
    // blocks start at 0, 15, 30, 46
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 8), (std::vector<int>{0, 15, 30, 46, 1, 16, 31, 47}));
    // Column 14 takes 14, 29, 44 and 60. Column 15 exists only in the two 16-byte blocks, which
    // gives 45 and 61.
    EXPECT_EQ(std::vector<int>(out.begin() + 56, out.begin() + 62), (std::vector<int>{14, 29, 44, 60, 45, 61}));
    // Block 0's check bytes come from its own 15 codewords alone. Check bytes are interleaved the
    // same way after index 62, so block 0's second check byte lands 4 places later.
    const auto ec0 = generateEcBytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 18);
    EXPECT_EQ(out[62], ec0[0]);
    EXPECT_EQ(out[66], ec0[1]);
}

TEST(Interleaving, OneBlockIsDataThenCheckBytes) {
    QrEncoder e;
    QrCode code;
    BitVector data = dataCodewords("HELLO WORLD", level("Q"), code);
    BitVector result;
    // With a single block there is no interleaving: the 13 data codewords come first, then the 13
    // check bytes.
    e.interleaveWithEcBytes(data, 26, 13, 1, result);
    EXPECT_EQ(codewords(result), (std::vector<int>{32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 168, 72, 22,
                                                   82, 217, 54, 156, 0, 46, 15, 180, 122, 16}));
}

TEST(Encode, MaskIsTheLowestPenalty) {
    QrCode code = encodeSymbol("HELLO WORLD", "Q");
    ASSERT_TRUE(code.isValid());
    EXPECT_EQ(code.matrix.width(), 21);
    QrEncoder e;
    MatrixBuilder b;
    // rebuild with every mask and check none beats the chosen one
    QrCode probe;
    BitVector bits = dataCodewords("HELLO WORLD", level("Q"), probe);
    BitVector finalBits;
    e.interleaveWithEcBytes(bits, 26, 13, 1, finalBits);
    ByteMatrix m;
    m.init(21, 21);
    int best = INT_MAX;
    for (int mask = 0; mask < 8; ++mask) {
        b.buildMatrix(finalBits, level("Q"), 1, mask, m);
        const int p = e.maskPenalty(m);
        if (p < best) best = p;
        // The symbol encode returns must match this mask's build cell for cell.
        if (mask == code.mask) {
            EXPECT_EQ(m.toText(), code.matrix.toText());
        }
    }
    b.buildMatrix(finalBits, level("Q"), 1, code.mask, m);
    EXPECT_EQ(e.maskPenalty(m), best);
    // building twice into the same matrix gives the same result
    b.buildMatrix(finalBits, level("Q"), 1, code.mask, m);
    EXPECT_EQ(m.toText(), code.matrix.toText());
}

TEST(CreateQrPicture, Reports) {
    ReportCatcher catcher;
    // Content made only of spaces counts as no content.
    EXPECT_EQ(catcher.reportOf([] { createQrPicture("   ", "Q", 600, 600); }), report("二维码模块", "编码", "没有编码内容"));
    EXPECT_EQ(catcher.reportOf([] { createQrPicture("", "Q", 600, 600); }), report("二维码模块", "编码", "没有编码内容"));
    // The level must be exactly one of L, M, Q or H. Empty, unknown, doubled or padded names are
    // reported, while lower case is accepted.
    for (const char* bad : {"", "X", "QQ", "q "})
        EXPECT_EQ(catcher.reportOf([&] { createQrPicture("A", bad, 600, 600); }),
                  report("二维码模块", "创建二维码", "容错等级必须为L、M、Q、H四个之一。"))
            << bad;
    EXPECT_EQ(catcher.reportOf([] { createQrPicture(std::string(3000, 'a'), "Q", 600, 600); }),
              report("编码类", "初始化二维码", ""));
    // The full report text is three lines joined by CRLF: source, method with "()", and message,
    // which is empty here.
    EXPECT_EQ(catcher.reportOf([] { createQrPicture(std::string(3000, 'a'), "Q", 600, 600); }),
              "异常来源：[编码类]\r\n方法名称：初始化二维码()\r\n异常信息：");
}

TEST(CreateQrPicture, AcceptedInputs) {
    ReportCatcher catcher;
    // a lower-case level, full-width spaces (content, not blanks), NUL bytes
    EXPECT_EQ(createQrPicture("A", "q", 600, 600).size(), 54u + 600 * 600 * 3);
    EXPECT_FALSE(createQrPicture("\xA1\xA1\xA1\xA1", "Q", 600, 600).empty());
    EXPECT_FALSE(createQrPicture(std::string("a\0b", 3), "Q", 600, 600).empty());
    EXPECT_FALSE(createQrPicture("abc\xFF", "Q", 600, 600).empty()); // not GB18030: byte mode, count 0
    EXPECT_TRUE(catcher.reports.empty());
}

TEST(CreateQrPicture, ReportWithoutDetails) {
    // With the details flag off, the given source, method and message are replaced by fixed
    // placeholders.
    EXPECT_EQ(reportText({"a", "b", "c"}, false), "异常来源：[无]\r\n方法名称：无()\r\n异常信息：无");
}

TEST(ScaleMatrix, Geometry) {
    struct { int version, scale, span, left, right; } cases[] = {
        {1, 24, 504, 48, 48}, {4, 16, 528, 36, 36}, {40, 3, 531, 34, 35}};
    for (auto c : cases) {
        QrCode code;
        code.matrix.init(17 + 4 * c.version, 17 + 4 * c.version);
        code.matrix.fill(1);
        ByteMatrix s = scaleMatrix(code, 600, 600);
        EXPECT_EQ(s.width(), 600);
        int first = -1, last = -1;
        for (int x = 0; x < 600; ++x)
            if (s.get(x, 300) == 1) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_EQ(first, c.left) << c.version;
        EXPECT_EQ(last - first + 1, c.span) << c.version;
        EXPECT_EQ(599 - last, c.right) << c.version;
    }
    // A symbol larger than the picture: s = 1 into a (side + 4) matrix.
    QrCode big;
    big.matrix.init(101, 101);
    // 100/105 rounds down to 0, and this case shows the scale is raised to 1.
    ByteMatrix s = scaleMatrix(big, 100, 100);
    EXPECT_EQ(s.width(), 105);
}

TEST(DrawPicture, ColoursBlankPixelAndSizes) {
    const auto bmp = createQrPicture("HELLO WORLD", "Q", 600, 600);
    ASSERT_EQ(bmp[0], 'B');
    // Byte 28 is the BMP bits-per-pixel field.
    EXPECT_EQ(bmp[28], 24);
    // The 48-pixel margin of version 1 makes (48, 48) the first symbol pixel.
    EXPECT_EQ(pixel(bmp, 48, 48), 0x000000);    // top-left finder corner
    EXPECT_EQ(pixel(bmp, 10, 10), 0xFFFFFF);    // margin
    // With no blank half-size, low = trunc(600/2 − 0) = 300 and high = 300, so only the 1-based
    // pixel (300, 300) falls in the blank square.
    EXPECT_EQ(pixel(bmp, 299, 299), 0xFFFFFF);  // pixel (300, 300), 1-based, is always white

    const auto shaded = createQrPicture("HELLO WORLD", "Q", 600, 600, 255, 255, 254);
    // the finder corner at row 49 (1-based): trunc(255 - 49/4), trunc(255 - 49/2), 254 - 49
    EXPECT_EQ(pixel(shaded, 48, 48), (242 << 16) | (230 << 8) | 205);
    // packColour stores r + g×256 + b×65536, each part clamped to 0–255: 300 becomes 255 and −5
    // becomes 0.
    EXPECT_EQ(packColour(254, 254, 253), 254 + 254 * 256 + 253 * 65536);
    EXPECT_EQ(packColour(300, -5, 0), 255);

    // A missing level is accepted, and a width of 0 or a height of −5 falls back to 100.
    const auto small = createQrPicture("A", std::nullopt, 0, -5);
    EXPECT_EQ(small[18] | small[19] << 8, 100);
    EXPECT_EQ(small[22] | small[23] << 8, 100);
    const auto thin = createQrPicture("A", "Q", 1, 5000);
    // A 1-pixel row needs 3 bytes, padded to 4, so the picture is 54 + 4 × 5000 bytes.
    EXPECT_EQ(thin.size(), 54u + 4 * 5000);
}

TEST(DrawPicture, EveryPixelAsTheScaledMatrixSays) {
    // The pictures are painted a line at a time, cells in groups; each pixel
    // must still be what the scaled matrix, the colour and the blank square say.
    const struct {
        int length; // of a text of "a": the symbol's version
        int width, height, red, green, blue, half;
    } cases[] = {
        {11, 600, 600, 255, 255, 255, 0},   {150, 600, 600, 255, 255, 255, 0}, {1663, 600, 600, 255, 255, 255, 0},
        {1663, 400, 400, 255, 255, 255, 60}, {700, 500, 500, 255, 255, 255, 40}, {300, 450, 450, 255, 255, 255, 0},
        {60, 600, 600, 255, 255, 254, 0},   {1663, 600, 600, 200, 100, 50, 30}, {90, 130, 97, 255, 255, 255, 0},
        {1663, 150, 150, 255, 255, 255, 0}, {20, 601, 599, 120, 120, 120, 7},   {5, 37, 1000, 255, 255, 255, 0},
    };
    for (const auto& c : cases) {
        const QrCode code = encodeSymbol(std::string(static_cast<size_t>(c.length), 'a'), "Q");
        const auto bmp = createQrPicture(std::string(static_cast<size_t>(c.length), 'a'), "Q", c.width, c.height,
                                         c.red, c.green, c.blue, c.half);
        EXPECT_EQ(bmp, drawPicture(scaleMatrix(code, c.width, c.height), c.width, c.height, c.red, c.green, c.blue,
                                   c.half));
        ASSERT_EQ(bmp.size(), 54 + ((static_cast<size_t>(c.width) * 3 + 3) & ~size_t{3}) * c.height);
        const ByteMatrix scaled = scaleMatrix(code, c.width, c.height);
        // All three parts at 255 mean plain black. Any other colour is shaded per row: red falls
        // by row/4, green by row/2 and blue by row.
        const bool black = c.red == 255 && c.green == 255 && c.blue == 255;
        // low comes from the width and high from the height, and both bound the rows and the
        // columns alike.
        const int low = static_cast<int>(c.width / 2.0 - c.half), high = static_cast<int>(c.height / 2.0 + c.half);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int row = y + 1, column = x + 1; // 1-based
                const bool blank = low <= row && row <= high && low <= column && column <= high;
                const int colour = black ? 0
                                         : packColour(static_cast<int>(c.red - row / 4.0),
                                                      static_cast<int>(c.green - row / 2.0), c.blue - row);
                // packColour keeps red in the low byte, so its bytes are swapped to match the
                // 0xRRGGBB that pixel returns.
                const int rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | (colour >> 16);
                const int expected = !blank && scaled.get(x, y) == 1 ? rgb : 0xFFFFFF;
                if (pixel(bmp, x, y) != expected && wrong++ < 3)
                    ADD_FAILURE() << c.length << " @ " << c.width << "x" << c.height << ": pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << c.length << " @ " << c.width << "x" << c.height;
        // The padding of every row stays zero.
        const size_t stride = (static_cast<size_t>(c.width) * 3 + 3) & ~size_t{3};
        for (int y = 0; y < c.height; ++y)
            for (size_t b = static_cast<size_t>(c.width) * 3; b < stride; ++b)
                ASSERT_EQ(bmp[54 + stride * static_cast<size_t>(y) + b], 0);
    }
}

TEST(Encoder, ParallelEncodingsAgree) {
    const std::vector<std::string> texts{"HELLO WORLD", "https://example.com/" + std::string(40, 'x'), kChinese,
                                         std::string(500, 'z')};
    std::vector<std::vector<uint8_t>> reference;
    for (const auto& t : texts) reference.push_back(createQrPicture(t, "Q", 600, 600));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    // Four threads each encode every text five times. Any result that differs from the
    // single-threaded one counts, which would show state shared between calls.
    for (int n = 0; n < 4; ++n)
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round)
                for (size_t i = 0; i < texts.size(); ++i)
                    if (createQrPicture(texts[i], "Q", 600, 600) != reference[i]) ++mismatches;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(MatrixText, RowsOfHashesAndDots) {
    ByteMatrix m;
    m.init(2, 2);
    // Each 1 prints as '#', each 0 as '.', and each row ends with a newline.
    m.setCells({{1, 0}, {0, 1}});
    EXPECT_EQ(matrixText(m), "#.\n.#\n");
}

TEST(Encode, MaskTrialsChooseWhatFullBuildsChoose) {
    // chooseMask scores masks over one placed symbol; building each mask in full
    // and scoring the matrix must pick the same one, and chooseMask leaves that
    // build in the matrix.
    std::mt19937 random(9);
    for (int version : {1, 2, 6, 7, 13, 21, 27, 34, 40})
        for (const EcLevel& l : ecLevels()) {
            BitVector bits;
            for (int i = 0; i < 8 * versions()[static_cast<size_t>(version - 1)].totalCodewords(); ++i)
                bits.appendBit(static_cast<int>(random() % 3 == 0)); // biased: penalties differ more
            const int side = 17 + 4 * version;
            ByteMatrix m;
            m.init(side, side);
            QrEncoder e;
            MatrixBuilder b;
            int best = INT_MAX, bestMask = -1;
            for (int mask = 0; mask < 8; ++mask) {
                b.buildMatrix(bits, l, version, mask, m);
                const int p = e.maskPenalty(m);
                // The strict comparison keeps the lowest mask among equal penalties, and
                // chooseMask must pick the same one.
                if (p < best) {
                    best = p;
                    bestMask = mask;
                }
            }
            ByteMatrix chosen;
            chosen.init(side, side);
            EXPECT_EQ(e.chooseMask(bits, l, version, chosen), bestMask) << "version " << version << " level " << l.name();
            b.buildMatrix(bits, l, version, bestMask, m);
            EXPECT_EQ(chosen.toText(), m.toText()) << "the chosen build, version " << version;
        }
}

TEST(CreateQrPicture, EqualsTheScaledMatrixDrawn) {
    // createQrPicture draws straight from the symbol; it must give the picture
    // of scaleMatrix and drawPicture for every size, colour and blank square.
    struct {
        std::string text;
        int width, height, red, green, blue, half;
    } cases[] = {
        {"HELLO WORLD", 600, 600, 255, 255, 255, 0},   {"HELLO WORLD", 600, 600, 255, 255, 254, 0},
        {"HELLO WORLD", 600, 600, 255, 255, 255, 60},  {"HELLO WORLD", 601, 450, 10, 200, 30, 25},
        {std::string(150, 'a'), 600, 600, 255, 255, 255, 0}, {std::string(150, 'a'), 333, 777, 255, 0, 0, 400},
        {std::string(1663, 'a'), 600, 600, 255, 255, 255, 0}, {std::string(1663, 'a'), 100, 100, 255, 255, 255, 0},
        {"A", 1, 5000, 255, 255, 255, 0},               {"A", 0, -5, 255, 255, 255, 3},
    };
    for (const auto& c : cases) {
        const QrCode code = encodeSymbol(c.text, "Q");
        // Non-positive sizes fall back to 100, as createQrPicture does, so the expected picture is
        // drawn at that size.
        const int width = c.width <= 0 ? 100 : c.width, height = c.height <= 0 ? 100 : c.height;
        const auto expected =
            drawPicture(scaleMatrix(code, width, height), width, height, c.red, c.green, c.blue, c.half);
        EXPECT_EQ(createQrPicture(c.text, "Q", c.width, c.height, c.red, c.green, c.blue, c.half), expected)
            << c.text.size() << " " << c.width << "x" << c.height << " half " << c.half;
    }
}
