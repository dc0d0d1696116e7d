/*
 * Tests for the matrix layer of the encoder: ByteMatrix storage and its text form, the
 * MatrixBuilder steps that lay down function patterns, format and version information and zig-zag
 * data bits, and MaskHelper's mask bits and four penalty rules. Helpers start each test from a
 * known state, either a square filled with one value or a cleared matrix carrying only the basic
 * patterns. Several tests check a fast path against a reference: buildMatrix against its separate
 * steps, a reused builder against a fresh one, and the penalty rules against a plain module walk.
 * Error paths go through ReportCatcher, whose string is compared with report(...).
 */
#include "MaskRules.h"
#include "MatrixBuilder.h"
#include "ReportCatcher.h"

#include <gtest/gtest.h>

#include <random>

using namespace qr;

namespace {
// Every cell holds value; with 0 every cell looks occupied, so the builder's insert steps reach
// their occupied-cell reports.
ByteMatrix square(int side, uint8_t value) {
    ByteMatrix m;
    m.init(side, side);
    m.fill(value);
    return m;
}
// The side is 17 + 4 * version, e.g. 21 for version 1 and 45 for version 7. clearMatrix must run
// first so that cells the patterns do not touch read as empty (255 in the checks below).
ByteMatrix basic(int version) {
    ByteMatrix m;
    const int side = 17 + 4 * version;
    m.init(side, side);
    MatrixBuilder b;
    b.clearMatrix(m);
    b.insertBasicPatterns(version, m);
    return m;
}
// Index 1 of ecLevels(); every format-information test below uses this level.
const EcLevel& levelM() { return ecLevels()[1]; }
} // namespace

// get and set take (x, y), while cells() is indexed [y][x], as set(20, 0) read back at
// cells[0][20] shows.
TEST(ByteMatrix, CellsAndText) {
    ByteMatrix m;
    EXPECT_EQ(m.width(), 0);
    m.init(21, 21);
    EXPECT_EQ(m.width(), 21);
    EXPECT_EQ(m.get(20, 0), 0);
    m.set(20, 0, 7);
    m.set(3, 1, 9);
    auto cells = m.cells();
    EXPECT_EQ(cells[0][20], 7);
    EXPECT_EQ(cells[1][3], 9);
    m.fill(255);
    EXPECT_EQ(m.get(5, 5), 255);
    // fill() with no argument clears the cells to 0.
    m.fill();
    EXPECT_EQ(m.get(5, 5), 0);

    ByteMatrix two;
    two.init(2, 2);
    two.setCells({{1, 0}, {0, 1}});
    EXPECT_EQ(two.toText(), "1,0\r\n0,1");
    // A smaller grid overwrites only the top-left corner: {{5}} replaces cell (0, 0) and keeps the
    // rest of the earlier {{1, 0}, {0, 1}}.
    two.setCells({{5}});
    EXPECT_EQ(two.toText(), "5,0\r\n0,1");

    ReportCatcher catcher;
    // An empty outer list and a list holding one empty row are refused with the same report.
    EXPECT_EQ(catcher.reportOf([&] { two.setCells({}); }), report("字节矩阵类", "置字节矩阵", "不是矩阵"));
    EXPECT_EQ(catcher.reportOf([&] { two.setCells({{}}); }), report("字节矩阵类", "置字节矩阵", "不是矩阵"));
}

TEST(FunctionPatterns, Version1) {
    ByteMatrix m = basic(1);
    // finders with their corner cells
    for (auto [x, y] : {std::pair{0, 0}, {14, 0}, {0, 14}}) {
        EXPECT_EQ(m.get(x, y), 1);
        EXPECT_EQ(m.get(x + 1, y + 1), 0);
        EXPECT_EQ(m.get(x + 3, y + 3), 1);
    }
    // Separators are light: rows 7 and 13 and columns 7 and 13 beside the finders.
    for (int x = 0; x <= 7; ++x) {
        EXPECT_EQ(m.get(x, 7), 0);
        EXPECT_EQ(m.get(x, 13), 0);
        EXPECT_EQ(m.get(13 + x, 7), 0);
    }
    for (int y = 0; y <= 6; ++y) {
        EXPECT_EQ(m.get(7, y), 0);
        EXPECT_EQ(m.get(13, y), 0);
        EXPECT_EQ(m.get(7, 14 + y), 0);
    }
    EXPECT_EQ(m.get(8, 13), 1); // dark module
    // Timing cells between the finders alternate, dark at even indices: (p + 1) % 2 gives 1 at 8,
    // 0 at 9, up to 1 at 12.
    for (int p = 8; p <= 12; ++p) {
        EXPECT_EQ(m.get(p, 6), (p + 1) % 2);
        EXPECT_EQ(m.get(6, p), (p + 1) % 2);
    }
    EXPECT_EQ(m.get(10, 10), 255); // data area still empty
    EXPECT_EQ(m.get(8, 0), 255);   // format area still empty
}

TEST(FunctionPatterns, AlignmentPlacement) {
    // Version 2 has one alignment pattern centred at (18, 18): dark centre, light ring at distance
    // 1, dark ring at distance 2 (16 and 20), and (15, 15) at distance 3 stays empty.
    ByteMatrix v2 = basic(2);
    EXPECT_EQ(v2.get(18, 18), 1);
    EXPECT_EQ(v2.get(17, 17), 0);
    EXPECT_EQ(v2.get(16, 16), 1);
    EXPECT_EQ(v2.get(20, 20), 1);
    EXPECT_EQ(v2.get(15, 15), 255);

    ByteMatrix v7 = basic(7);
    // (22, 6) and (6, 22) cross the timing row and column, which keep the pattern's cells
    EXPECT_EQ(v7.get(22, 6), 1);
    // (21, 6) and (6, 21) are the pattern's light ring around the centres at (22, 6) and (6, 22).
    EXPECT_EQ(v7.get(21, 6), 0);
    EXPECT_EQ(v7.get(6, 21), 0);
    EXPECT_EQ(v7.get(38, 38), 1);
    EXPECT_EQ(v7.get(22, 22), 1);
}

TEST(FunctionPatterns, ReportsOnOccupiedCells) {
    // Each insert step refuses a cell that is not empty; the report text names the position it
    // stopped at.
    ReportCatcher catcher;
    MatrixBuilder b;
    ByteMatrix m = square(21, 0);
    EXPECT_EQ(catcher.reportOf([&] { b.insertFinderPattern(2, 3, m); }),
              report("矩阵应用类", "插入位置探测图", "方位检测标识异常，当前位置有空值。当前行索引：3；列索引：4"));
    EXPECT_EQ(catcher.reportOf([&] { b.insertHorizontalSeparator(1, 7, m); }),
              report("矩阵应用类", "插入水平分割图", "矩阵当前操作位数据不为空。i：1；x：1；y：7"));
    EXPECT_EQ(catcher.reportOf([&] { b.insertVerticalSeparator(7, 0, m); }),
              report("矩阵应用类", "插入垂直分割图", "矩阵当前操作位数据不为空。i：1；x：7；y：0"));
    EXPECT_EQ(catcher.reportOf([&] { b.insertDarkModule(m); }), report("矩阵应用类", "左下角插入黑点", "空值"));
    EXPECT_EQ(catcher.reportOf([&] { b.insertAlignmentPattern(4, 4, m); }), report("矩阵应用类", "插入方位调整标识", "值为空"));
    // The reported case puts 9, neither 0, 1 nor empty, at (8, 6), the first timing cell.
    m.set(8, 6, 9);
    EXPECT_EQ(catcher.reportOf([&] { b.insertTimingPatterns(m); }), report("矩阵应用类", "插入定位基线", "无效值"));
    BitVector bits;
    // Mask 8 is refused here, as getDataMaskBit refuses it below.
    EXPECT_EQ(catcher.reportOf([&] { b.markTypeInfoBits(levelM(), 8, bits); }), report("矩阵应用类", "标记类型信息位", "掩图无效"));
    BitVector used;
    // used already holds one bit, and markVersionInfoBits reports instead of appending to it.
    used.appendBit(1);
    EXPECT_EQ(catcher.reportOf([&] { b.markVersionInfoBits(7, used); }), report("矩阵应用类", "标记版本信息位", "版本信息不为18位"));
    BitVector notEmpty;
    notEmpty.appendBit(1);
    // A pre-filled vector surfaces as a length mismatch in BitVector's xor, raised from inside
    // markTypeInfoBits.
    EXPECT_EQ(catcher.reportOf([&] { b.markTypeInfoBits(levelM(), 0, notEmpty); }),
              report("位向量子类", "异或", "两个位向量长度不同，不能做异或运算。"));
}

TEST(FormatAndVersionPlacement, Cells) {
    MatrixBuilder b;
    ByteMatrix m = basic(1);
    b.insertTypeInfo(levelM(), 5, m); // word 0x40CE = 100 0000 1100 1110
    const int word = 0x40CE;
    auto bit = [&](int k) { return (word >> k) & 1; };
    // Each format bit is placed twice: bit 0 at (8, 0) and (20, 8), bit 14 at (0, 8) and (8, 20).
    EXPECT_EQ(m.get(8, 0), bit(0));
    EXPECT_EQ(m.get(20, 8), bit(0));
    EXPECT_EQ(m.get(0, 8), bit(14));
    EXPECT_EQ(m.get(8, 20), bit(14));
    // Cells next to the timing row and column are skipped, so (8, 7) holds bit 6 and both (7, 8)
    // and (8, 14) hold bit 8.
    EXPECT_EQ(m.get(8, 7), bit(6));
    EXPECT_EQ(m.get(7, 8), bit(8));
    EXPECT_EQ(m.get(8, 14), bit(8));

    ByteMatrix v7 = basic(7);
    b.insertVersionInfo(7, v7);
    // Version bits are mirrored across the diagonal: bit 0 at (0, 34) and (34, 0), bit 17 at (5,
    // 36) and (36, 5), where 34 is side 45 minus 11.
    EXPECT_EQ(v7.get(0, 34), 0x07C94 & 1);
    EXPECT_EQ(v7.get(34, 0), 0x07C94 & 1);
    EXPECT_EQ(v7.get(5, 36), (0x07C94 >> 17) & 1);
    EXPECT_EQ(v7.get(36, 5), (0x07C94 >> 17) & 1);
    ByteMatrix v6 = basic(6);
    b.insertVersionInfo(6, v6);
    // Version 6 gets no version block, so (0, 30) stays empty.
    EXPECT_EQ(v6.get(0, 30), 255);
}

TEST(DataPlacement, ZigZagOrderSkipsTheTimingColumn) {
    MatrixBuilder b;
    ByteMatrix m = basic(1);
    b.insertTypeInfo(levelM(), 0, m);
    // Count the empty cells, then place exactly that many ones unmasked.
    int empty = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) empty += m.get(x, y) == 255;
    EXPECT_EQ(empty, 208);
    BitVector bits;
    bits.appendBits(0b1101, 4); // first four cells: (20,20)=1 (19,20)=1 (20,19)=0 (19,19)=1
    ByteMatrix placed = m;
    // Mask -1 places the bits without masking, starting at the bottom-right corner, right cell
    // before left, moving upward.
    b.insertDataBits(bits, -1, placed);
    EXPECT_EQ(placed.get(20, 20), 1);
    EXPECT_EQ(placed.get(19, 20), 1);
    EXPECT_EQ(placed.get(20, 19), 0);
    EXPECT_EQ(placed.get(19, 19), 1);
    EXPECT_EQ(placed.get(6, 10), m.get(6, 10)); // timing column untouched
    // The cells past the four given bits are filled with 0 rather than left empty.
    EXPECT_EQ(placed.get(5, 10), 0);            // remainder filled with 0

    ByteMatrix masked = m;
    b.insertDataBits(bits, 0, masked); // mask 0 flips where (x + y) is even
    // (20, 20) has 20 + 20 = 40, even, so its 1 flips to 0; (19, 20) sums to 39, odd, so its 1
    // stays.
    EXPECT_EQ(masked.get(20, 20), 0);
    EXPECT_EQ(masked.get(19, 20), 1);

    ReportCatcher catcher;
    BitVector tooMany;
    // 209 bits is one more than the 208 empty cells, which insertDataBits reports instead of
    // dropping the extra bit.
    for (int i = 0; i < 209; ++i) tooMany.appendBit(1);
    ByteMatrix full = m;
    EXPECT_EQ(catcher.reportOf([&] { b.insertDataBits(tooMany, -1, full); }),
              report("矩阵应用类", "插入数据信息位", "数据位未被全部填充，n：208；位向量大小：209"));
}

TEST(MaskHelper, MaskBits) {
    MaskHelper h;
    // Every mask gives 1 at (0, 0); the cases then probe each mask at a few other points.
    for (int mask = 0; mask < 8; ++mask) EXPECT_EQ(h.getDataMaskBit(mask, 0, 0), 1) << mask;
    struct { int mask, x, y, bit; } cases[] = {
        {0, 1, 0, 0}, {1, 5, 2, 1}, {1, 5, 3, 0}, {2, 3, 7, 1}, {2, 4, 7, 0}, {4, 3, 0, 0}, {4, 0, 2, 0},
        {4, 3, 2, 1}, {5, 2, 3, 1}, {5, 1, 1, 0}, {6, 1, 1, 1}, {7, 1, 1, 0}, {7, 2, 3, 0}};
    for (auto c : cases) EXPECT_EQ(h.getDataMaskBit(c.mask, c.x, c.y), c.bit) << c.mask << " " << c.x << "," << c.y;
    ReportCatcher catcher;
    // Masks outside 0..7, above and below, are refused with the same report.
    for (int bad : {8, -2})
        EXPECT_EQ(catcher.reportOf([&] { h.getDataMaskBit(bad, 0, 0); }), report("掩码辅助类", "取数据掩码位", "掩图无效。"));
}

TEST(MaskHelper, PenaltyRules) {
    MaskHelper h;
    // Rule 1: a row of 7 equal modules in an otherwise alternating 7 x 7 grid.
    ByteMatrix m;
    m.init(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) m.set(x, y, static_cast<uint8_t>((x + y) & 1));
    EXPECT_EQ(h.penaltyRule1(m), 0);
    for (int x = 0; x < 7; ++x) m.set(x, 3, 1);
    // Only row 3 scores: a run of 7 gives 7 - 2 = 5, as in plainRule1. The alternating columns
    // reach runs of 3 at most, and the 4-module line shows a run under 5 scores 0.
    EXPECT_EQ(h.penaltyRule1Line(m, true), 5);
    ByteMatrix four;
    four.init(4, 1);
    four.fill(1);
    EXPECT_EQ(h.penaltyRule1Line(four, true), 0);

    // Rule 2: a 3 x 3 light area in a checkerboard scores 4 blocks.
    ByteMatrix c;
    c.init(9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) c.set(x, y, static_cast<uint8_t>((x + y) & 1));
    EXPECT_EQ(h.penaltyRule2(c), 0);
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x) c.set(x, y, 0);
    // The light 3 x 3 area holds four 2 x 2 blocks at 3 each: 4 * 3 = 12. Blocks crossing its edge
    // include alternating cells, so they do not count.
    EXPECT_EQ(h.penaltyRule2(c), 12);

    // Rule 3: 1011101 with light margins on both sides scores once per direction.
    ByteMatrix row;
    row.init(15, 1);
    const uint8_t line[15] = {0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0};
    for (int x = 0; x < 15; ++x) row.set(x, 0, line[x]);
    // The pattern starts at index 4 with four light modules on each side, yet one match counts 40
    // once, not twice.
    EXPECT_EQ(h.penaltyRule3(row), 40);
    ByteMatrix column;
    column.init(1, 15);
    for (int y = 0; y < 15; ++y) column.set(0, y, line[y]);
    EXPECT_EQ(h.penaltyRule3(column), 40);

    // Rule 4: dark share.
    struct { int dark, penalty; } shares[] = {{0, 100}, {100, 100}, {45, 10}, {60, 20}, {52, 0}, {55, 10}};
    for (auto s : shares) {
        ByteMatrix t;
        t.init(10, 10);
        for (int i = 0; i < s.dark; ++i) t.set(i % 10, i / 10, 1);
        EXPECT_EQ(h.penaltyRule4(t), s.penalty) << s.dark;
    }
}

TEST(MaskHelper, PenaltySumEqualsTheFourRulesOnRandomMatrices) {
    MaskHelper h;
    // penaltySum must equal the four rules summed, on sides just below and above 64 and 128 and on
    // odd sizes.
    std::mt19937 random(7);
    for (int side : {5, 21, 57, 64, 65, 101, 128, 129, 177}) {
        for (int round = 0; round < 3; ++round) {
            ByteMatrix m;
            m.init(side, side);
            // Long runs and finder-like stretches appear often with a biased source.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) m.set(x, y, static_cast<uint8_t>(random() % (round + 2) == 0));
            const int rules = h.penaltyRule1(m) + h.penaltyRule2(m) + h.penaltyRule3(m) + h.penaltyRule4(m);
            EXPECT_EQ(h.penaltySum(m), rules) << side;
        }
    }
}

TEST(MaskHelper, RulesAgreeWithAPlainModuleWalk) {
    // Reference rules written straight from their definitions, one module at a time.
    auto plainRule1 = [](const ByteMatrix& m) {
        int penalty = 0;
        for (bool horizontal : {true, false})
            for (int i = 0; i < m.height(); ++i) {
                int run = 1;
                for (int j = 1; j <= m.width(); ++j) {
                    const bool same = j < m.width() && (horizontal ? m.get(j, i) == m.get(j - 1, i) : m.get(i, j) == m.get(i, j - 1));
                    if (same) {
                        ++run;
                    } else {
                        if (run >= 5) penalty += run - 2;
                        run = 1;
                    }
                }
            }
        return penalty;
    };
    // A match scores 40 if four light modules follow it (s + 10 < n) or precede it (s >= 4), and
    // only once when both sides are light.
    auto plainRule3 = [](const ByteMatrix& m) {
        const int n = m.width();
        int penalty = 0;
        for (bool horizontal : {true, false})
            for (int i = 0; i < n; ++i)
                for (int s = 0; s + 6 < n; ++s) {
                    auto at = [&](int k) { return horizontal ? m.get(k, i) : m.get(i, k); };
                    const int pattern[7] = {1, 0, 1, 1, 1, 0, 1};
                    bool match = true;
                    for (int k = 0; k < 7; ++k) match = match && at(s + k) == pattern[k];
                    auto light = [&](int from) { return at(from) == 0 && at(from + 1) == 0 && at(from + 2) == 0 && at(from + 3) == 0; };
                    if (match && ((s + 10 < n && light(s + 7)) || (s >= 4 && light(s - 4)))) penalty += 40;
                }
        return penalty;
    };
    MaskHelper h;
    std::mt19937 random(11);
    for (int side : {21, 45, 70, 145}) {
        ByteMatrix m;
        m.init(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) m.set(x, y, static_cast<uint8_t>(random() % 3 == 0));
        EXPECT_EQ(h.penaltyRule1(m), plainRule1(m)) << side;
        EXPECT_EQ(h.penaltyRule3(m), plainRule3(m)) << side;
    }
}

TEST(DataPlacement, BuildEqualsItsSteps) {
    // buildMatrix gives, for every mask and version, what its steps give one by one.
    std::mt19937 random(5);
    // buildMatrix must equal clear, basic patterns, type info, version info and data bits run in
    // that order. Reusing one builder over eight masks also checks that no mask carries state into
    // the next.
    for (int version : {1, 2, 7, 14, 40}) {
        const int side = 17 + 4 * version;
        BitVector bits;
        // The bit count is 8 times the version's total codewords, enough for every codeword of the
        // version.
        for (int i = 0; i < 8 * versions()[static_cast<size_t>(version - 1)].totalCodewords(); ++i)
            bits.appendBit(static_cast<int>(random() & 1));
        MatrixBuilder reused;
        ByteMatrix a, b;
        a.init(side, side);
        b.init(side, side);
        for (int mask = 0; mask < 8; ++mask) {
            reused.buildMatrix(bits, ecLevels()[2], version, mask, a);
            MatrixBuilder fresh;
            fresh.clearMatrix(b);
            fresh.insertBasicPatterns(version, b);
            fresh.insertTypeInfo(ecLevels()[2], mask, b);
            fresh.insertVersionInfo(version, b);
            fresh.insertDataBits(bits, mask, b);
            EXPECT_EQ(a.toText(), b.toText()) << "version " << version << " mask " << mask;
        }
    }
}

namespace {
BitVector randomBits(int count, unsigned seed) {
    // Seeded generator, so each call with the same seed yields the same bits.
    std::mt19937 random(seed);
    BitVector bits;
    for (int i = 0; i < count; ++i) bits.appendBit(static_cast<int>(random() & 1));
    return bits;
}
} // namespace

TEST(MatrixBuilder, BuildsDependOnTheirArgumentsOnly) {
    // Each build of a sequence through one builder equals the same build by a
    // fresh builder, whatever the builds before it (version, matrix side).
    struct Build {
        // side is chosen apart from version, so some builds put a version's patterns into a matrix
        // of another version's size, such as version 2 in a side of 29.
        int version, side, mask;
    };
    const std::vector<std::vector<Build>> sequences{
        {{2, 25, 0}, {2, 25, 1}, {2, 29, 2}},               // a larger matrix after two of one size
        {{3, 29, 0}, {3, 29, 1}, {3, 25, 2}},               // a smaller matrix after two of one size
        {{1, 21, 3}, {1, 21, 3}, {7, 45, 3}, {1, 21, 3}},   // back to a version built before
        {{40, 177, 5}, {40, 177, 6}, {14, 73, 7}, {40, 177, 5}},
        {{10, 57, 4}, {10, 57, 4}, {10, 57, -1}, {2, 25, 4}},
    };
    // 208 bits fill version 1 exactly, as DataPlacement counts; larger builds leave room, which
    // insertDataBits fills with 0.
    const BitVector bits = randomBits(8 * 26, 3); // fits the smallest of them
    for (size_t s = 0; s < sequences.size(); ++s) {
        MatrixBuilder reused;
        for (const Build& b : sequences[s]) {
            ByteMatrix once, again;
            once.init(b.side, b.side);
            again.init(b.side, b.side);
            const EcLevel& l = ecLevels()[1];
            // A mask of -1 stands for the unmasked trial path: no type or version information is
            // written.
            auto build = [&](const MatrixBuilder& builder, ByteMatrix& m) {
                if (b.mask >= 0) return builder.buildMatrix(bits, l, b.version, b.mask, m);
                // without a mask: the steps the mask trials take
                builder.clearMatrix(m);
                builder.insertBasicPatterns(b.version, m);
                builder.insertDataBits(bits, -1, m);
            };
            build(reused, once);
            build(MatrixBuilder(), again);
            EXPECT_EQ(once.toText(), again.toText()) << "sequence " << s << ", version " << b.version << " side " << b.side;
        }
    }
}

TEST(MaskHelper, Rule4CountsFullFivePercentSteps) {
    // Exact shares on the step boundaries score the step they reach.
    struct {
        int side, dark, penalty;
    } cases[] = {
        {10, 20, 60}, {10, 40, 20}, {10, 45, 10}, {10, 50, 0}, {10, 55, 10}, {10, 60, 20},
        {20, 80, 60}, {20, 160, 20}, {20, 180, 10}, {20, 200, 0}, {20, 220, 10}, {20, 240, 20},
        {5, 5, 60}, {5, 10, 20}, {10, 44, 10}, {10, 56, 10}, {10, 39, 20}, {10, 61, 20},
    };
    MaskHelper h;
    for (auto c : cases) {
        ByteMatrix m;
        m.init(c.side, c.side);
        for (int i = 0; i < c.dark; ++i) m.set(i % c.side, i / c.side, 1);
        EXPECT_EQ(h.penaltyRule4(m), c.penalty) << c.dark << " of " << c.side * c.side;
        // penaltySum must use the same rule 4 score as penaltyRule4, beside the other three rules.
        EXPECT_EQ(h.penaltySum(m), h.penaltyRule1(m) + h.penaltyRule2(m) + h.penaltyRule3(m) + c.penalty);
    }
}
