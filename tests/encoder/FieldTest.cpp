#include "GF256.h"
#include "QrEncoder.h"
#include "ReedSolomon.h"
#include "ReportCatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace qr;

TEST(GF256, TablesAndOperations) {
    const GF256& f = qrField();
    EXPECT_EQ(f.identifier(), "GF256:285");
    EXPECT_EQ(secondField().identifier(), "GF256:301");
    struct { int i, value; } exps[] = {{0, 1}, {1, 2}, {8, 29}, {255, 1}};
    for (auto e : exps) EXPECT_EQ(f.exp(e.i), e.value) << e.i;
    EXPECT_EQ(f.log(1), 0);
    EXPECT_EQ(f.log(2), 1);
    EXPECT_EQ(f.log(29), 8);
    EXPECT_EQ(f.multiply(0, 77), 0);
    EXPECT_EQ(f.multiply(1, 77), 77);
    EXPECT_EQ(f.multiply(2, 128), 29);
    EXPECT_EQ(f.inverse(1), 1);
    EXPECT_EQ(f.inverse(2), 142);
    for (int a = 1; a < 256; ++a) EXPECT_EQ(f.multiply(a, f.inverse(a)), 1) << a;
}

TEST(GF256, ReportsWithoutDetails) {
    ReportCatcher catcher;
    const std::string none = "异常来源：[无]\r\n方法名称：无()\r\n异常信息：无";
    EXPECT_EQ(catcher.reportOf([] { qrField().inverse(0); }), none);
    EXPECT_EQ(catcher.reportOf([] { GF256Poly(qrField(), {}); }), none);
}

TEST(GF256Poly, NormalisationSumsAndDivision) {
    const GF256& f = qrField();
    struct { std::vector<int> in, out; } cases[] = {{{0, 0, 5}, {5}}, {{0, 0, 0}, {0}}, {{0}, {0}}, {{3, 0, 1}, {3, 0, 1}}};
    for (const auto& c : cases) EXPECT_EQ(GF256Poly(f, c.in).coefficients(), c.out);
    GF256Poly p(f, {7, 3, 9});
    EXPECT_TRUE(p.addOrSubtract(p).isZero());
    auto [q, r] = GF256Poly(f, {1, 0, 1}).divide(GF256Poly(f, {1, 1}));
    EXPECT_EQ(q.coefficients(), (std::vector<int>{1, 1}));
    EXPECT_EQ(r.coefficients(), (std::vector<int>{0}));
    EXPECT_EQ(p.coefficient(0), 9);
    EXPECT_EQ(p.multiplyByMonomial(2, 1).coefficients(), (std::vector<int>{7, 3, 9, 0, 0}));
}

TEST(GF256Poly, Reports) {
    ReportCatcher catcher;
    GF256Poly a(qrField(), {1, 2}), b(secondField(), {1, 2});
    EXPECT_EQ(catcher.reportOf([&] { a.addOrSubtract(b); }), report("GFP", "加或减", "GF256信息不相同"));
    EXPECT_EQ(catcher.reportOf([&] { a.multiply(b); }), report("GFP", "乘", "GF256信息不相同"));
    EXPECT_EQ(catcher.reportOf([&] { a.multiplyByMonomial(-1, 1); }), report("GFP", "叠加单项式", "维度小于0"));
    EXPECT_EQ(catcher.reportOf([&] { a.buildMonomial(-1, 1); }), report("GFP", "构造单项式", "度小于0"));
    EXPECT_EQ(catcher.reportOf([&] { a.divide(b); }), report("GFPP", "分离", "GF256不同"));
    EXPECT_EQ(catcher.reportOf([&] { a.divide(GF256Poly(qrField(), {0})); }), report("GFPP", "分离", "除数为0"));
}

TEST(ReedSolomon, Generators) {
    RsEncoder rs;
    rs.init(qrField());
    struct { int degree; std::vector<int> coefficients; } cases[] = {
        {1, {1, 1}}, {2, {1, 3, 2}}, {7, {1, 127, 122, 154, 164, 11, 68, 117}}};
    for (const auto& c : cases) EXPECT_EQ(rs.buildGenerator(c.degree).coefficients(), c.coefficients);
}

TEST(ReedSolomon, WorkedBlocks) {
    struct { std::vector<uint8_t> data; std::vector<uint8_t> ec; } cases[] = {
        // ISO/IEC 18004 annex I: "01234567" at 1-M
        {{16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17},
         {165, 36, 212, 193, 237, 54, 199, 135, 44, 85}},
        // HELLO WORLD at 1-Q
        {{32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236},
         {168, 72, 22, 82, 217, 54, 156, 0, 46, 15, 180, 122, 16}},
    };
    for (const auto& c : cases) EXPECT_EQ(generateEcBytes(c.data, static_cast<int>(c.ec.size())), c.ec);
}

TEST(ReedSolomon, ShortRemainderIsPaddedWithLeadingZeros) {
    // A block equal to the generator's multiple leaves remainder 0: all check bytes 0.
    EXPECT_EQ(generateEcBytes({0, 0, 0}, 4), std::vector<uint8_t>(4, 0));
}

TEST(ReedSolomon, Reports) {
    ReportCatcher catcher;
    RsEncoder rs;
    EXPECT_EQ(catcher.reportOf([&] { rs.init(secondField()); }), report("RS编码器类", "RS编码器", "GF标识不相同"));
    rs.init(qrField());
    std::vector<int> work{1, 2, 3};
    EXPECT_EQ(catcher.reportOf([&] { rs.encode(work, 0); }), report("RS编码器类", "编码", "没有容错字节"));
    EXPECT_EQ(catcher.reportOf([&] { rs.encode(work, 3); }), report("RS编码器类", "编码", "未提供数据字节"));
}

TEST(ReedSolomon, CheckBytesAreTheRemainderOfThePolynomialDivision) {
    // The shift register against the long division of the polynomials, for
    // every block shape of the version table and a few more.
    std::mt19937 random(13);
    struct { int k, n; } shapes[] = {{1, 1}, {9, 17}, {13, 13}, {19, 7}, {24, 30}, {47, 28}, {118, 30}, {123, 30},
                                     {50, 68}, {20, 80}};
    for (auto s : shapes) {
        std::vector<uint8_t> data(static_cast<size_t>(s.k));
        for (auto& b : data) b = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
        RsEncoder rs;
        rs.init(qrField());
        const GF256Poly g = rs.buildGenerator(s.n);
        const GF256Poly info = GF256Poly(qrField(), std::vector<int>(data.begin(), data.end())).multiplyByMonomial(s.n, 1);
        const std::vector<int> r = info.divide(g).second.coefficients();
        std::vector<uint8_t> expected(static_cast<size_t>(s.n) - r.size(), 0); // leading zeros, then r
        expected.insert(expected.end(), r.begin(), r.end());
        EXPECT_EQ(generateEcBytes(data, s.n), expected) << s.k << " + " << s.n;
        std::vector<int> work(data.begin(), data.end());
        work.resize(data.size() + static_cast<size_t>(s.n), 0);
        rs.encode(work, s.n);
        EXPECT_EQ(std::vector<uint8_t>(work.begin() + s.k, work.end()), expected) << s.k << " + " << s.n;
    }
}

// Correction mends up to the errors allowed wherever they fall, check
// codewords included, and refuses a block with more than it may mend (within
// what the code can locate: beyond that a block may read as another).
TEST(ReedSolomon, CorrectionMendsWhatItMayAndRefusesMore) {
    std::mt19937 random(29);
    struct { int k, n, errors, allowed; bool mended; } cases[] = {
        {19, 7, 0, 2, true}, {19, 7, 1, 2, true},  {19, 7, 2, 2, true},   {16, 10, 3, 4, true},
        {16, 10, 4, 4, true}, {26, 10, 5, 4, false}, {13, 13, 6, 6, true}, {15, 22, 11, 11, true},
        {118, 30, 15, 15, true}, {118, 30, 15, 14, false}};
    for (auto c : cases) {
        std::vector<uint8_t> data(static_cast<size_t>(c.k));
        for (auto& b : data) b = static_cast<uint8_t>(random());
        const std::vector<uint8_t> ec = generateEcBytes(data, c.n);
        std::vector<int> sent(data.begin(), data.end());
        sent.insert(sent.end(), ec.begin(), ec.end());
        std::vector<int> received = sent;
        std::vector<size_t> places(received.size());
        for (size_t i = 0; i < places.size(); ++i) places[i] = i;
        std::shuffle(places.begin(), places.end(), random);
        for (int e = 0; e < c.errors; ++e) received[places[static_cast<size_t>(e)]] ^= 1 + static_cast<int>(random() % 255);
        const bool mended = correctErrors(received, c.n, c.allowed);
        EXPECT_EQ(mended, c.mended) << c.k << " + " << c.n << ", " << c.errors << " errors";
        if (c.mended) {
            EXPECT_EQ(received, sent) << c.k << " + " << c.n << ", " << c.errors << " errors";
        }
    }
}

// Erasures (codewords whose place is known, as under a logo) cost one check
// codeword each, errors two: a block with c check codewords mends e erasures
// and t errors while 2t + e <= c, wherever they lie, and is refused, left as it
// was read, past that or past the errors allowed.
TEST(ReedSolomon, ErasuresAndErrorsMendWhileTwiceTheErrorsAndTheErasuresFit) {
    enum Where { Front, Back, BothEnds, Scattered };
    struct Case {
        int k, n;        // data and check codewords
        int erased;      // codewords erased...
        Where where;     // ...there
        int changed;     // of them, the ones whose value is wrong
        int errors;      // wrong codewords elsewhere
        int allowed;     // errors the caller allows
        bool mended;
    } cases[] = {
        {9, 17, 0, Front, 0, 8, 8, true},              // no erasures: the errors alone, as before
        {9, 17, 0, Front, 0, 9, 9, false},             //   one past
        {9, 17, 17, Scattered, 17, 0, 0, true},        // all check codewords spent on erasures
        {9, 17, 18, Scattered, 18, 0, 0, false},       //   one past
        {9, 17, 15, Scattered, 12, 1, 1, true},        // 2 + 15 = 17
        {9, 17, 16, Scattered, 16, 1, 1, false},       //   2 + 16 = 18
        {24, 30, 20, BothEnds, 20, 5, 5, true},        // first and last codewords: 10 + 20 = 30
        {24, 30, 20, BothEnds, 20, 6, 6, false},       //   12 + 20 = 32
        {24, 30, 10, Front, 10, 10, 10, true},         // the data's front: 20 + 10 = 30
        {24, 30, 10, Back, 10, 10, 10, true},          // the check codewords' end
        {24, 30, 10, Back, 10, 10, 9, false},          // fits, but more errors than allowed
        {24, 30, 12, Scattered, 0, 9, 9, true},        // erased codewords that were read right
        {118, 30, 27, Scattered, 27, 1, 1, true},      // a long block: 2 + 27 = 29
        {15, 28, 28, Front, 28, 0, 0, true},           // every data codeword and some check codewords erased
    };
    std::mt19937 random(31);
    for (const Case& c : cases) {
        const int size = c.k + c.n;
        std::vector<uint8_t> data(static_cast<size_t>(c.k));
        for (auto& b : data) b = static_cast<uint8_t>(random());
        const std::vector<uint8_t> ec = generateEcBytes(data, c.n);
        std::vector<int> sent(data.begin(), data.end());
        sent.insert(sent.end(), ec.begin(), ec.end());
        std::vector<int> places(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) places[static_cast<size_t>(i)] = i;
        if (c.where == Back) std::reverse(places.begin(), places.end());
        if (c.where == BothEnds)
            for (int i = 0; i < size; ++i) places[static_cast<size_t>(i)] = i % 2 ? size - 1 - i / 2 : i / 2;
        if (c.where == Scattered) std::shuffle(places.begin(), places.end(), random);
        const std::vector<int> erasures(places.begin(), places.begin() + std::min(c.erased, size));
        // The errors elsewhere, in random places.
        std::vector<int> others(places.begin() + std::min(c.erased, size), places.end());
        std::shuffle(others.begin(), others.end(), random);
        std::vector<int> received = sent;
        for (int i = 0; i < c.changed; ++i) received[static_cast<size_t>(erasures[static_cast<size_t>(i)])] ^= 1 + static_cast<int>(random() % 255);
        for (int i = 0; i < c.errors; ++i) received[static_cast<size_t>(others[static_cast<size_t>(i)])] ^= 1 + static_cast<int>(random() % 255);
        const std::vector<int> read = received;
        const std::string name = std::to_string(c.k) + " + " + std::to_string(c.n) + ", " + std::to_string(c.erased) +
                                 " erased, " + std::to_string(c.errors) + " errors";
        EXPECT_EQ(correctErrata(received, c.n, erasures, c.allowed), c.mended) << name;
        EXPECT_EQ(received, c.mended ? sent : read) << name;
    }
}

// An erasure listed twice is one erasure; a place outside the block refuses it.
TEST(ReedSolomon, ErasureListsAreTakenAsSets) {
    const std::vector<uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<uint8_t> ec = generateEcBytes(data, 17);
    std::vector<int> sent(data.begin(), data.end());
    sent.insert(sent.end(), ec.begin(), ec.end());
    std::vector<int> received = sent;
    std::vector<int> erasures;
    for (int i = 0; i < 17; ++i) {
        received[static_cast<size_t>(i)] ^= 0x5A;
        erasures.insert(erasures.end(), {i, i});
    }
    EXPECT_TRUE(correctErrata(received, 17, erasures, 0));
    EXPECT_EQ(received, sent);
    received[0] ^= 1;
    EXPECT_FALSE(correctErrata(received, 17, {0, 26}, 8));
    EXPECT_FALSE(correctErrata(received, 17, {-1}, 8));
}
