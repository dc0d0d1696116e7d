/*
 * Tests BitVector, which packs bits most significant first into a byte store that starts at 32
 * bytes and doubles when full. The tests cover how many bits one call may add, the reports raised
 * by its checks, and BitVectorExt, which works on an operand set with setOperand rather than on
 * its own bits.
 */
#include "BitVector.h"
#include "ReportCatcher.h"

#include <gtest/gtest.h>

using qr::BitVector;
using qr::BitVectorExt;

namespace {
// Reads only up to size(), so zero bytes in the store past the last bit never show up in a
// comparison.
std::vector<int> bitsOf(const BitVector& v) {
    std::vector<int> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v.getBit(i));
    return out;
}
} // namespace

// The value 5 in 3 bits is 101, placed in the high bits of byte 0, which gives 1010 0000 = 0xA0.
TEST(BitVector, AppendBitsPacksMostSignificantFirst) {
    BitVector v;
    v.appendBits(5, 3);
    EXPECT_EQ(bitsOf(v), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(v.bytes()[0], 0xA0);
    EXPECT_EQ(v.size(), 3);
    EXPECT_EQ(v.toText(), "1,0,1");
}

// Counts of 0, 33 and -1 add nothing and raise no report, so a count outside 1 to 32 is dropped
// silently, and 32 is the largest count that is accepted.
TEST(BitVector, CountOutsideZeroTo32AppendsNothing) {
    ReportCatcher catcher;
    for (int count : {0, 33, -1}) {
        BitVector v;
        v.appendBits(0xFFFFFFFFu, count);
        EXPECT_EQ(v.size(), 0) << count;
    }
    BitVector all;
    all.appendBits(0xFFFFFFFFu, 32);
    EXPECT_EQ(all.size(), 32);
    EXPECT_EQ(bitsOf(all), std::vector<int>(32, 1));
    EXPECT_TRUE(catcher.reports.empty());
}

TEST(BitVector, UnalignedAndAlignedAppendsGiveTheSameBits) {
    BitVector unaligned, reference;
    // Bits 101 end in the middle of byte 0, so the 8 bits of 0xC3 (11000011) have to be split
    // across two bytes.
    unaligned.appendBits(0b101, 3);
    unaligned.appendBits(0xC3, 8);
    for (int b : {1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1}) reference.appendBit(b);
    EXPECT_EQ(bitsOf(unaligned), bitsOf(reference));

    BitVector aligned;
    // After a full first byte, 0x1234 fills bytes 1 and 2 whole.
    aligned.appendBits(0xFF, 8);
    aligned.appendBits(0x1234, 16);
    EXPECT_EQ(aligned.bytes()[1], 0x12);
    EXPECT_EQ(aligned.bytes()[2], 0x34);
}

TEST(BitVector, StorageDoublesAtTheFirstBitOfByte32) {
    BitVector v;
    EXPECT_EQ(v.bytes(), std::vector<uint8_t>(32, 0));
    // 256 bits fill the first 32 bytes exactly, so the store has not grown yet.
    for (int i = 0; i < 256; ++i) v.appendBit(i % 3 == 0);
    EXPECT_EQ(v.bytes().size(), 32u);
    const auto before = v.bytes();
    v.appendBit(1);
    const auto after = v.bytes();
    ASSERT_EQ(after.size(), 64u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(v.getBit(256), 1);
    // clear() goes back to 32 zero bytes, not just to size 0.
    v.clear();
    EXPECT_EQ(v.size(), 0);
    EXPECT_EQ(v.bytes(), std::vector<uint8_t>(32, 0));
}

TEST(BitVector, ReportsOfItsChecks) {
    ReportCatcher catcher;
    BitVector v;
    v.appendBits(1, 3);
    EXPECT_EQ(catcher.reportOf([&] { v.getBit(3); }), report("位向量类", "取位值", "索引超限"));
    EXPECT_EQ(catcher.reportOf([&] { v.getBit(-1); }), report("位向量类", "取位值", "索引超限"));
    EXPECT_EQ(catcher.reportOf([&] { v.appendBit(2); }), report("位向量类", "追加位", "位数据只能是0或1"));
    BitVectorExt ext;
    BitVector other;
    other.appendBit(1);
    EXPECT_EQ(catcher.reportOf([&] { ext.xorWith(other); }),
              report("位向量子类", "异或", "两个位向量长度不同，不能做异或运算。"));
    // An empty BitVectorExt fails the check it inherits, so the report names the base class.
    EXPECT_EQ(catcher.reportOf([&] { ext.getBit(0); }), report("位向量类", "取位值", "索引超限"));
}

TEST(BitVectorExt, XorAndAppendWorkOnTheOperand) {
    BitVector a, b;
    a.appendBits(0x7ABC, 15);
    b.appendBits(0x5412, 15);
    BitVectorExt ext;
    ext.setOperand(a);
    BitVector x = ext.xorWith(b);
    EXPECT_EQ(x.size(), 15);
    BitVector expected;
    expected.appendBits(0x7ABC ^ 0x5412, 15);
    EXPECT_EQ(bitsOf(x), bitsOf(expected));
    // 0x5412 in 15 bits starts with a 1, so after 15 bits from a, bit 15 of the joined operand is
    // 1.
    EXPECT_EQ(ext.size(), 0); // the object's own storage is untouched

    BitVectorExt join;
    join.setOperand(a);
    join.appendBitVector(b);
    EXPECT_EQ(join.operand().size(), 30);
    EXPECT_EQ(join.operand().getBit(15), 1);
}
