#include "MaskRules.h"

#include "EncoderError.h"

#include <algorithm>
#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <vector>

namespace qr {

int MaskHelper::getDataMaskBit(int mask, int x, int y) const {
    switch (mask) {
    case 0: return maskBit<0>(x, y);
    case 1: return maskBit<1>(x, y);
    case 2: return maskBit<2>(x, y);
    case 3: return maskBit<3>(x, y);
    case 4: return maskBit<4>(x, y);
    case 5: return maskBit<5>(x, y);
    case 6: return maskBit<6>(x, y);
    case 7: return maskBit<7>(x, y);
    default: fail(className_, "取数据掩码位", "掩图无效。");
    }
}

namespace {

// A line of modules as bits (bit i: module i is dark), in W words.
template <int W> struct Line {
    uint64_t w[W] = {};
};

template <int W> inline Line<W> operator&(const Line<W>& a, const Line<W>& b) {
    Line<W> r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] & b.w[i];
    return r;
}
template <int W> inline Line<W> operator|(const Line<W>& a, const Line<W>& b) {
    Line<W> r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] | b.w[i];
    return r;
}
template <int W> inline Line<W> operator^(const Line<W>& a, const Line<W>& b) {
    Line<W> r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] ^ b.w[i];
    return r;
}
template <int W> inline Line<W> operator~(const Line<W>& a) {
    Line<W> r;
    for (int i = 0; i < W; ++i) r.w[i] = ~a.w[i];
    return r;
}
// Bit i of the result is bit i + k of a (0 < k < 64).
template <int W> inline Line<W> shr(const Line<W>& a, int k) {
    Line<W> r;
    for (int i = 0; i < W; ++i) r.w[i] = (a.w[i] >> k) | (i + 1 < W ? a.w[i + 1] << (64 - k) : 0);
    return r;
}
// Bit i + k of the result is bit i of a (0 < k < 64).
template <int W> inline Line<W> shl(const Line<W>& a, int k) {
    Line<W> r;
    for (int i = 0; i < W; ++i) r.w[i] = (a.w[i] << k) | (i > 0 ? a.w[i - 1] >> (64 - k) : 0);
    return r;
}
// Bits 0..n-1.
template <int W> inline Line<W> ones(int n) {
    Line<W> r;
    for (int i = 0; i < W; ++i) {
        const int bits = n - 64 * i;
        r.w[i] = bits <= 0 ? 0 : bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    }
    return r;
}
inline int popcount(uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ULL);
    v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((v * 0x0101010101010101ULL) >> 56);
}
template <int W> inline int pop(const Line<W>& a) {
    int n = 0;
    for (int i = 0; i < W; ++i) n += popcount(a.w[i]);
    return n;
}

// Up to 192 bit lines, on the stack: a mask trial allocates nothing.
template <int W> struct Lines {
    using value_type = Line<W>;
    explicit Lines(int n) : count(static_cast<size_t>(n)) {}
    size_t size() const { return count; }
    Line<W>& operator[](size_t i) { return items[i]; }
    const Line<W>& operator[](size_t i) const { return items[i]; }
    const Line<W>* begin() const { return items.data(); }
    const Line<W>* end() const { return items.data() + count; }

    std::array<Line<W>, 192> items{};
    size_t count;
};

// The rows of a matrix as bit lines.
template <int W> Lines<W> packRows(const ByteMatrix& m) {
    const int w = m.width(), h = m.height();
    const uint8_t* c = m.data();
    Lines<W> lines(h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = c + static_cast<ptrdiff_t>(y) * w;
        Line<W>& l = lines[static_cast<size_t>(y)];
        int x = 0;
#ifdef __SSE2__
        const __m128i one = _mm_set1_epi8(1);
        for (; x + 16 <= w; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const uint64_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, one)));
            l.w[x >> 6] |= bits << (x & 63); // 16 bits never straddle a word: x is a multiple of 16
        }
#endif
        for (; x < w; ++x) l.w[x >> 6] |= uint64_t{row[x] == 1} << (x & 63);
    }
    return lines;
}

// Transposes an 8 x 8 bit block: byte i bit j becomes byte j bit i.
inline uint64_t transpose8(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    return x ^ t ^ (t << 28);
}

// The columns as bit lines, from the packed rows, in 8 x 8 blocks.
template <int W> Lines<W> packColumns(const Lines<W>& rows, int width) {
    const int height = static_cast<int>(rows.size());
    Lines<W> columns(width);
    auto rowByte = [&](int y, int b) -> uint64_t {
        return y < height ? (rows[static_cast<size_t>(y)].w[b >> 3] >> ((b & 7) * 8)) & 0xFF : 0;
    };
    for (int by = 0; by * 8 < height; ++by)
        for (int bx = 0; bx * 8 < width; ++bx) {
            uint64_t block = 0;
            for (int i = 0; i < 8; ++i) block |= rowByte(by * 8 + i, bx) << (8 * i);
            block = transpose8(block);
            for (int j = 0; j < 8 && bx * 8 + j < width; ++j)
                columns[static_cast<size_t>(bx * 8 + j)].w[by >> 3] |= ((block >> (8 * j)) & 0xFF) << ((by & 7) * 8);
        }
    return columns;
}

// Rule 1 on one line of n modules: a run of r >= 5 scores r - 2, which is the
// number of its five-module windows plus 2 for its first one.
template <int W> int runPenalty(const Line<W>& l, int n) {
    const Line<W> change = l ^ shr(l, 1); // bit i: modules i and i + 1 differ
    const Line<W> equal5 = ~(change | shr(change, 1) | shr(change, 2) | shr(change, 3)) & ones<W>(n - 4);
    const Line<W> first = equal5 & ~shl(equal5, 1);
    return pop(equal5) + 2 * pop(first);
}

// Rule 3 on one line: windows of 11 modules holding 0000 1011101 (a pattern
// starting 4 further on with light modules before it) or 1011101 0000 (a pattern
// starting there with light modules after it); a pattern with both counts once.
template <int W> int finderHits(const Line<W>& l, int n) {
    const Line<W> d = l, u = ~l;
    // module k of the window, dark (d) or light (u), shifted to the window start
    const Line<W> u1 = shr(u, 1), u2 = shr(u, 2), u3 = shr(u, 3), d4 = shr(d, 4), u5 = shr(u, 5), d6 = shr(d, 6),
                  u9 = shr(u, 9);
    const Line<W> valid = ones<W>(n - 10);
    // 1011101 at the window start, then 0000
    const Line<W> after = d & u1 & shr(d, 2) & shr(d, 3) & d4 & u5 & d6 & shr(u, 7) & shr(u, 8) & u9 & shr(u, 10) & valid;
    // 0000 at the window start, then 1011101
    const Line<W> before = u & u1 & u2 & u3 & d4 & u5 & d6 & shr(d, 7) & shr(d, 8) & u9 & shr(d, 10) & valid;
    return pop(shl(before, 4) | after);
}

template <int W> int rule1(const Lines<W>& lines, int length) {
    int penalty = 0;
    for (const auto& l : lines) penalty += runPenalty(l, length);
    return penalty;
}

template <int W> int rule2(const Lines<W>& rows, int width) {
    int blocks = 0;
    const Line<W> valid = ones<W>(width - 1);
    for (size_t y = 0; y + 1 < rows.size(); ++y) {
        const Line<W>& r0 = rows[y];
        const Line<W>& r1 = rows[y + 1];
        blocks += pop(~(r0 ^ shr(r0, 1)) & ~(r1 ^ shr(r1, 1)) & ~(r0 ^ r1) & valid);
    }
    return blocks * 3;
}

template <int W> int rule3(const Lines<W>& rows, const Lines<W>& columns) {
    const int width = static_cast<int>(columns.size()), height = static_cast<int>(rows.size());
    int hits = 0;
    for (const auto& l : rows) hits += finderHits(l, width);
    for (const auto& l : columns) hits += finderHits(l, height);
    return hits * 40;
}

int rule4(int dark, int cells) {
    const float ratio = static_cast<float>(dark) / static_cast<float>(cells);
    const int t = static_cast<int>(static_cast<double>(ratio) * 100.0 - 50.0);
    return 10 * (std::abs(t) / 5);
}

template <int W> int allRules(const ByteMatrix& m) {
    const auto rows = packRows<W>(m);
    const auto columns = packColumns<W>(rows, m.width());
    int dark = 0;
    for (const auto& r : rows) dark += pop(r);
    return rule1<W>(rows, m.width()) + rule1<W>(columns, m.height()) + rule2<W>(rows, m.width()) +
           rule3<W>(rows, columns) + rule4(dark, m.width() * m.height());
}

int words(const ByteMatrix& m) { return (std::max(m.width(), m.height()) + 63) / 64; }

bool fitsLines(const ByteMatrix& m) { return m.width() <= 192 && m.height() <= 192; }

} // namespace

int MaskHelper::penaltyRule1Line(const ByteMatrix& m, bool horizontal) const {
    const int length = horizontal ? m.width() : m.height();
    if (!fitsLines(m)) {
        // Larger than any symbol: the plain walk.
        int penalty = 0;
        const int lines = horizontal ? m.height() : m.width();
        for (int i = 0; i < lines; ++i) {
            int count = 0, previous = -1;
            for (int j = 0; j < length; ++j) {
                const int v = horizontal ? m.get(j, i) : m.get(i, j);
                count = v == previous ? count + 1 : 1;
                previous = v;
                penalty += (count == 5) * 3 + (count > 5);
            }
        }
        return penalty;
    }
    auto run = [&](auto lines) {
        return horizontal ? rule1(lines, length) : rule1(packColumns(lines, m.width()), length);
    };
    switch (words(m)) {
    case 1: return run(packRows<1>(m));
    case 2: return run(packRows<2>(m));
    default: return run(packRows<3>(m));
    }
}

int MaskHelper::penaltyRule2(const ByteMatrix& m) const {
    const int w = m.width(), h = m.height();
    const uint8_t* c = m.data();
    int blocks = 0;
    for (int y = 0; y + 1 < h; ++y) {
        const uint8_t* r0 = c + static_cast<ptrdiff_t>(y) * w;
        const uint8_t* r1 = r0 + w;
        for (int x = 0; x + 1 < w; ++x)
            blocks += ((r0[x] ^ r0[x + 1]) | (r0[x] ^ r1[x]) | (r0[x] ^ r1[x + 1])) == 0;
    }
    return blocks * 3;
}

int MaskHelper::penaltyRule3(const ByteMatrix& m) const {
    const int w = m.width(), h = m.height();
    if (!fitsLines(m)) {
        // Larger than any symbol: the plain test at every module.
        auto at = [&](int x, int y, bool horizontal) { return horizontal ? m.get(x, y) : m.get(y, x); };
        int hits = 0;
        for (bool horizontal : {true, false}) {
            const int lines = horizontal ? h : w, n = horizontal ? w : h;
            for (int i = 0; i < lines; ++i)
                for (int s = 0; s + 6 < n; ++s) {
                    static constexpr int kPattern[7] = {1, 0, 1, 1, 1, 0, 1};
                    bool match = true;
                    for (int k = 0; k < 7 && match; ++k) match = at(s + k, i, horizontal) == kPattern[k];
                    if (!match) continue;
                    auto light = [&](int from) {
                        for (int k = 0; k < 4; ++k)
                            if (at(from + k, i, horizontal) != 0) return false;
                        return true;
                    };
                    hits += (s + 10 < n && light(s + 7)) || (s - 4 >= 0 && light(s - 4));
                }
        }
        return hits * 40;
    }
    auto run = [&](auto rows) { return rule3(rows, packColumns(rows, w)); };
    switch (words(m)) {
    case 1: return run(packRows<1>(m));
    case 2: return run(packRows<2>(m));
    default: return run(packRows<3>(m));
    }
}

int MaskHelper::penaltySum(const ByteMatrix& m) const {
    if (!fitsLines(m)) return penaltyRule1(m) + penaltyRule2(m) + penaltyRule3(m) + penaltyRule4(m);
    switch (words(m)) {
    case 1: return allRules<1>(m);
    case 2: return allRules<2>(m);
    default: return allRules<3>(m);
    }
}

int MaskHelper::penaltyRule4(const ByteMatrix& m) const {
    const size_t n = static_cast<size_t>(m.width()) * static_cast<size_t>(m.height());
    const uint8_t* c = m.data();
    int dark = 0;
    for (size_t i = 0; i < n; ++i) dark += c[i] == 1;
    return rule4(dark, static_cast<int>(n));
}

} // namespace qr
