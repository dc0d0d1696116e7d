/*
 * Checks the encoder's version, error-correction, mode, alignment and format/version-word tables
 * against values this file works out on its own. The helpers derive expected numbers from the
 * symbol layout, from the alignment spacing rule and from a bit-by-bit GF(2) remainder. Each test
 * compares the library's tables or builders with those numbers, or with rows of the standard
 * table. Failures carry the version, level or mask in their message.
 */
#include "BchCodes.h"
#include "MatrixBuilder.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace qr;

namespace {

// Modules left for data and error correction in a version, counted from the
// function patterns the standard places (independent of the block table).
int rawDataModules(int v) {
    // Worked for version 1: side 21, function modules 192 + 10 + 1 + 30 = 233, raw modules 441 -
    // 233 = 208, which is 26 codewords after the division by 8 in the test.
    const int side = 17 + 4 * v;
    // Each of the three 8 x 8 squares is a finder with its separator; the two timing lines each
    // run side - 16 modules between them; format information is stored twice, 15 modules each.
    int functionModules = 3 * 64 + 2 * (side - 16) + 1 + 30; // finders+separators, timing, dark, format
    if (v >= 2) {
        const int n = v / 7 + 2;
        // Three of the n x n grid positions fall on finders; the 2(n - 2) alignments on row or
        // column 6 each share 5 modules with a timing line.
        functionModules += (n * n - 3) * 25 - 2 * (n - 2) * 5; // alignments minus timing overlap
    }
    // Two 6 x 3 version information blocks.
    if (v >= 7) functionModules += 36;
    return side * side - functionModules;
}

// Alignment centres by the standard's spacing rule (annex E).
std::vector<int> centresBySpacingRule(int v) {
    if (v == 1) return {};
    const int n = v / 7 + 2;
    const int last = 4 * v + 10;
    // Even spacing, rounded up to an even number; version 32 is the table's exception.
    const int spread = (last - 6 + n - 2) / (n - 1);
    const int step = v == 32 ? 26 : spread + (spread & 1);
    std::vector<int> c{6};
    // Each insertion goes in at index 1, ahead of those before it, so the centres after 6 come out
    // descending; version 7 yields {6, 38, 22} until sorted to {6, 22, 38}.
    for (int i = n - 2; i >= 0; --i) c.insert(c.begin() + 1, last - i * step);
    // keep ascending order
    std::sort(c.begin(), c.end());
    return c;
}

// Remainder of the GF(2) polynomial value modulo poly, bit by bit.
int gf2Mod(long value, int poly) {
    // Degree is the index of the highest set bit of poly, 10 for 0x537; bits above 30 are never
    // reduced.
    int degree = 0;
    while ((poly >> (degree + 1)) != 0) ++degree;
    for (int bit = 30; bit >= degree; --bit)
        if (value & (1L << bit)) value ^= static_cast<long>(poly) << (bit - degree);
    return static_cast<int>(value);
}

// Throws on an unknown name, so a mistyped level fails the test instead of matching nothing.
const EcLevel& level(const char* name) {
    for (const EcLevel& l : ecLevels())
        if (l.name() == name) return l;
    throw std::logic_error("no level");
}

} // namespace

TEST(Versions, TotalsMatchTheSymbolLayout) {
    ASSERT_EQ(versions().size(), 40u);
    for (const Version& v : versions()) {
        // Leftover remainder bits below a whole codeword are dropped by the integer division.
        EXPECT_EQ(v.totalCodewords(), rawDataModules(v.number()) / 8) << v.number();
        for (const EcLevel& l : ecLevels()) {
            const EcBlocks& b = v.ecBlocksFor(l);
            int sum = 0;
            for (const Ecb& g : b.groups()) sum += g.count * (g.dataCodewords + b.ecPerBlock());
            EXPECT_EQ(sum, v.totalCodewords()) << v.number() << l.name();
            // The second group's blocks are one data codeword longer.
            if (b.groups().size() == 2) {
                EXPECT_EQ(b.groups()[1].dataCodewords, b.groups()[0].dataCodewords + 1);
            }
        }
    }
}

TEST(Versions, RowsOfTheStandardTable) {
    struct Row { int version; const char* level; int blocks, ec, data; } rows[] = {
        {1, "L", 1, 7, 19},   {1, "H", 1, 17, 9},    {5, "Q", 4, 72, 62},   {5, "L", 1, 26, 108},
        {7, "H", 5, 130, 66}, {10, "M", 5, 130, 216}, {40, "Q", 68, 2040, 1666}, {40, "H", 81, 2430, 1276},
    };
    for (const Row& r : rows) {
        const Version& v = versions()[static_cast<size_t>(r.version - 1)];
        const EcBlocks& b = v.ecBlocksFor(level(r.level));
        EXPECT_EQ(b.numBlocks(), r.blocks) << r.version << r.level;
        EXPECT_EQ(b.totalEc(), r.ec) << r.version << r.level;
        // Data codewords are what remains after error correction; version 1-L gives 26 - 7 = 19.
        EXPECT_EQ(v.totalCodewords() - b.totalEc(), r.data) << r.version << r.level;
    }
}

TEST(Modes, CountWidthsAndIndicators) {
    const Mode& numeric = modes()[0];
    const Mode& byte = byteMode();
    struct { const Mode* mode; int version, width; } cases[] = {
        {&byte, 9, 8}, {&byte, 10, 16}, {&byte, 40, 16}, {&numeric, 9, 10}, {&numeric, 26, 12}, {&numeric, 27, 14},
        {&alphanumericMode(), 1, 9}, {&alphanumericMode(), 40, 13}};
    for (auto c : cases)
        EXPECT_EQ(c.mode->countWidth(versions()[static_cast<size_t>(c.version - 1)]), c.width) << c.mode->name() << c.version;
    EXPECT_EQ(numeric.name(), "数字");
    EXPECT_EQ(alphanumericMode().indicator(), 2);
    EXPECT_EQ(byte.indicator(), 4);
    EXPECT_EQ(level("Q").formatCode(), 3);
    EXPECT_EQ(level("H").ordinal(), 4);
}

TEST(IntTable, ShapesAndValues) {
    IntTable t("1,-2,3\r\n4,5,6");
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(t.columns(), 3);
    EXPECT_EQ(t.at(0, 1), -2);
    EXPECT_EQ(t.row(1), (std::vector<int>{4, 5, 6}));
    // A row with fewer values than the others gives -1 rather than a column count.
    EXPECT_EQ(IntTable("1,2\r\n3").columns(), -1); // ragged rows are no shape
    EXPECT_EQ(IntTable("0\r\n0\r\n0").rows(), 3);
}

TEST(ParseIntList, SplitsAndReads) {
    EXPECT_EQ(parseIntList("8,16,16", ","), (std::vector<int>{8, 16, 16}));
    EXPECT_EQ(parseIntList("-1,0,42"), (std::vector<int>{-1, 0, 42}));
    // The third argument caps how many values are read: three separated values yield only two.
    EXPECT_EQ(parseIntList("1;2;3", ";", 2), (std::vector<int>{1, 2}));
}

TEST(MatrixBuilderTables, AlignmentCentresFollowTheSpacingRule) {
    MatrixBuilder builder;
    const IntTable& table = builder.alignmentCentres();
    ASSERT_EQ(table.rows(), 40);
    ASSERT_EQ(table.columns(), 7);
    for (int v = 1; v <= 40; ++v) {
        std::vector<int> expected = centresBySpacingRule(v);
        EXPECT_EQ(alignmentCentres(v), expected) << "version " << v;
        // The table pads each row to 7 columns with -1, so the expected list is padded the same
        // way before comparing.
        expected.resize(7, -1);
        EXPECT_EQ(table.row(v - 1), expected) << "version " << v;
    }
}

TEST(MatrixBuilderTables, FormatAndVersionWordsAreBchCodewords) {
    EXPECT_EQ(bitLength(0), 0);
    EXPECT_EQ(bitLength(1), 1);
    EXPECT_EQ(bitLength(0x537), 11);
    EXPECT_EQ(bitLength(0x1F25), 13);
    // A negative value counts every bit of the int.
    EXPECT_EQ(bitLength(-1), 32);
    for (int t = 0; t < 32; ++t) {
        // Five data bits followed by ten check bits; a zero remainder is what makes the word a BCH
        // codeword.
        const int word = (t << 10) | bchCode(t, 0x537);
        EXPECT_EQ(gf2Mod(word, 0x537), 0) << t;
    }
    for (int v = 7; v <= 40; ++v) {
        const long word = (static_cast<long>(v) << 12) | bchCode(v, 0x1F25);
        EXPECT_EQ(gf2Mod(word, 0x1F25), 0) << v;
    }
    EXPECT_EQ(bchCode(5, 0x537), 0xDC);
    EXPECT_EQ(bchCode(8, 0x537), 0x3D6);
    EXPECT_EQ(bchCode(7, 0x1F25), 0xC94);
}

TEST(MatrixBuilderTables, MaskedFormatWords) {
    MatrixBuilder builder;
    struct { const char* level; int mask, word; } cases[] = {{"M", 5, 0x40CE}, {"L", 0, 0x77C4}, {"H", 7, 0x083B}, {"Q", 0, 0x355F}};
    for (auto c : cases) {
        BitVector bits;
        builder.markTypeInfoBits(level(c.level), c.mask, bits);
        ASSERT_EQ(bits.size(), 15);
        int word = 0;
        // Bits are read with index 0 as the most significant.
        for (int i = 0; i < 15; ++i) word = (word << 1) | bits.getBit(i);
        EXPECT_EQ(word, c.word) << c.level << c.mask;
    }
    BitVector version;
    builder.markVersionInfoBits(7, version);
    int word = 0;
    for (int i = 0; i < 18; ++i) word = (word << 1) | version.getBit(i);
    // Six version bits over twelve check bits: 7 << 12 | 0xC94, matching bchCode(7, 0x1F25)
    // checked above.
    EXPECT_EQ(word, 0x07C94);
}

TEST(MatrixBuilderTables, WordTablesEqualTheBchConstruction) {
    MatrixBuilder builder;
    for (const EcLevel& l : ecLevels())
        for (int mask = 0; mask < 8; ++mask) {
            BitVector bits;
            builder.markTypeInfoBits(l, mask, bits);
            int word = 0;
            for (int i = 0; i < 15; ++i) word = (word << 1) | bits.getBit(i);
            // The static lookup must agree with the bit builder for all four levels and eight
            // masks.
            EXPECT_EQ(MatrixBuilder::formatWord(l, mask), word) << l.name() << mask;
        }
    for (int v = 7; v <= 40; ++v) {
        BitVector bits;
        builder.markVersionInfoBits(v, bits);
        int word = 0;
        for (int i = 0; i < 18; ++i) word = (word << 1) | bits.getBit(i);
        EXPECT_EQ(MatrixBuilder::versionWord(v), word) << v;
    }
}
