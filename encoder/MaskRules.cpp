#include "MaskRules.h"

#include "EncoderError.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

// The rules count bits with std::popcount. The baseline x86-64 has no
// instruction for it, so the three rules that count bits by the word are also
// built for processors that have one, and the loader picks the copy this
// processor can run.
// ThreadSanitizer's builds go without: the loader would run the choice before
// the sanitizer is ready.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QRTOOL_NO_CLONES
#endif
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__POPCNT__) && !defined(__SANITIZE_THREAD__) && \
    !defined(QRTOOL_NO_CLONES)
#define QRTOOL_COUNTS_BITS __attribute__((target_clones("popcnt", "default")))
#else
#define QRTOOL_COUNTS_BITS
#endif

namespace qr {

int MaskHelper::penaltyRule1Line(const ByteMatrix& m, bool horizontal) const {
    const BitLines rows(m);
    return runPenalty(horizontal ? rows : rows.transposed());
}

int MaskHelper::penaltyRule3(const ByteMatrix& m) const {
    const BitLines rows(m);
    return finderPenalty(rows) + finderPenalty(rows.transposed());
}

int MaskHelper::penaltySum(const ByteMatrix& m) const {
    const BitLines rows(m);
    return penalty(rows, rows.transposed());
}

int MaskHelper::getDataMaskBit(int mask, int x, int y) const {
    if (mask < 0 || mask > 7) fail(className_, "取数据掩码位", "掩图无效。");
    return dataMaskBit(mask, x, y);
}

BitLines::BitLines(int count, int length)
    : count_(count), length_(length), words_(std::max(1, (length + 63) / 64)),
      bits_((static_cast<size_t>(count) + 1) * stride(), 0) {
    for (int i = 0; i < length_; ++i) bits_[1 + static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64);
}

namespace {

// Bit k set where byte k of the eight at p equals value (k = 0..7).
uint64_t equalBytes(const uint8_t* p, uint8_t value) {
    if constexpr (std::endian::native != std::endian::little) {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits |= uint64_t{p[k] == value} << k;
        return bits;
    }
    uint64_t eight;
    std::memcpy(&eight, p, 8);
    const uint64_t x = eight ^ (0x0101010101010101ULL * value); // zero bytes where equal
    const uint64_t nonzero = (((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x) & 0x8080808080808080ULL;
    const uint64_t equal = (~nonzero & 0x8080808080808080ULL) >> 7; // bit 8k per equal byte k
    return (equal * 0x0102040810204080ULL) >> 56;                  // the eight bits side by side
}

} // namespace

BitLines::BitLines(const ByteMatrix& m, uint8_t value) : BitLines(m.height(), m.width()) {
    for (int y = 0; y < count_; ++y) {
        const uint8_t* row = m.data() + static_cast<ptrdiff_t>(y) * length_;
        for (int j = 0; j < words_; ++j) {
            uint64_t word = 0;
            const int n = std::min(64, length_ - 64 * j);
            int k = 0;
            for (; k + 8 <= n; k += 8) word |= equalBytes(row + 64 * j + k, value) << k;
            for (; k < n; ++k) word |= uint64_t{row[64 * j + k] == value} << k;
            setDark(y, j, word);
        }
    }
}

BitLines BitLines::transposed() const {
    // Module i of line l becomes module l of line i, bit by bit of the rarer
    // colour; the other colour is the rest of the line.
    BitLines t(length_, count_);
    const bool viaLight = 2 * darkCount() > count_ * length_;
    for (int line = 0; line < count_; ++line) {
        uint64_t* word = &t.at(0, line / 64);
        for (int j = 0; j < words_; ++j)
            for (uint64_t bits = viaLight ? ~dark(line)[j] & valid()[j] : dark(line)[j]; bits != 0; bits &= bits - 1)
                word[static_cast<size_t>(64 * j + std::countr_zero(bits)) * t.stride()] |= uint64_t{1} << (line % 64);
    }
    if (viaLight)
        for (int line = 0; line < t.count_; ++line)
            for (int j = 0; j < t.words_; ++j) t.setDark(line, j, ~t.dark(line)[j]);
    return t;
}

int BitLines::darkCount() const {
    int n = 0;
    for (int line = 0; line < count_; ++line)
        for (int j = 0; j < words_; ++j) n += std::popcount(dark(line)[j]);
    return n;
}

void applyMask(const BitLines& placed, const BitLines& data, int mask, bool byRows, BitLines& out) {
    const int period = byRows ? 12 : 6;
    for (int line = 0, phase = 0; line < placed.count(); ++line, phase = phase + 1 == period ? 0 : phase + 1) {
        const uint64_t* plane = byRows ? kMaskPlanes.rows[mask][phase] : kMaskPlanes.columns[mask][phase];
        const uint64_t *p = placed.dark(line), *d = data.dark(line);
        for (int j = 0; j < placed.words(); ++j) out.setDark(line, j, p[j] ^ (d[j] & plane[j]));
    }
}

namespace {

// Word j of a line read k modules further on (bit i holds module i + k) or
// k modules back (bit i holds module i - k); 0 < k < 64.
uint64_t ahead(const uint64_t* l, int j, int k) { return l[j] >> k | l[j + 1] << (64 - k); }
uint64_t back(const uint64_t* l, int j, int k) { return l[j] << k | l[j - 1] >> (64 - k); }

} // namespace

QRTOOL_COUNTS_BITS int runPenalty(const BitLines& lines) {
    // Bit i of same: modules i and i + 1 share a colour; of five: modules
    // i..i+4 do. A run of n >= 5 holds n - 4 such windows, the first of them
    // where module i - 1 has the other colour; n - 4 windows plus 2 for the
    // first make 3 + (n - 5).
    uint64_t onStack[8] = {}; // enough for every symbol; a zero word at each end
    std::vector<uint64_t> onHeap(lines.words() + 2 > 8 ? static_cast<size_t>(lines.words()) + 2 : 0, 0);
    uint64_t* same = (onHeap.empty() ? onStack : onHeap.data()) + 1;
    const uint64_t* v = lines.valid();
    int penalty = 0;
    for (int line = 0; line < lines.count(); ++line) {
        const uint64_t* d = lines.dark(line);
        for (int j = 0; j < lines.words(); ++j) same[j] = ~(d[j] ^ ahead(d, j, 1)) & ahead(v, j, 1);
        for (int j = 0; j < lines.words(); ++j) {
            const uint64_t five = same[j] & ahead(same, j, 1) & ahead(same, j, 2) & ahead(same, j, 3);
            if (five == 0) continue;
            penalty += std::popcount(five) + 2 * std::popcount(five & ~back(same, j, 1));
        }
    }
    return penalty;
}

QRTOOL_COUNTS_BITS int blockPenalty(const BitLines& rows) {
    const uint64_t* v = rows.valid();
    int blocks = 0;
    for (int y = 0; y + 1 < rows.count(); ++y) {
        const uint64_t *d0 = rows.dark(y), *d1 = rows.dark(y + 1);
        for (int j = 0; j < rows.words(); ++j) {
            const uint64_t darkBlock = d0[j] & ahead(d0, j, 1) & d1[j] & ahead(d1, j, 1);
            const uint64_t lightBlock = ~(d0[j] | ahead(d0, j, 1) | d1[j] | ahead(d1, j, 1)) & ahead(v, j, 1);
            blocks += std::popcount(darkBlock | lightBlock);
        }
    }
    return 3 * blocks;
}

QRTOOL_COUNTS_BITS int finderPenalty(const BitLines& lines) {
    // Bit i of pattern: modules i..i+6 are dark, light, dark, dark, dark, light,
    // dark; then four light modules after it (i+7..i+10) or before it (i-4..i-1).
    const uint64_t* v = lines.valid();
    int hits = 0;
    for (int line = 0; line < lines.count(); ++line) {
        const uint64_t* d = lines.dark(line);
        for (int j = 0; j < lines.words(); ++j) {
            const uint64_t pattern = d[j] & ~ahead(d, j, 1) & ahead(d, j, 2) & ahead(d, j, 3) & ahead(d, j, 4) &
                                     ~ahead(d, j, 5) & ahead(d, j, 6);
            if (pattern == 0) continue; // the usual case
            const uint64_t lightAfter = ~(ahead(d, j, 7) | ahead(d, j, 8) | ahead(d, j, 9) | ahead(d, j, 10)) & ahead(v, j, 10);
            const uint64_t lightBefore = ~(back(d, j, 1) | back(d, j, 2) | back(d, j, 3) | back(d, j, 4)) & back(v, j, 4);
            hits += std::popcount(pattern & (lightAfter | lightBefore));
        }
    }
    return 40 * hits;
}

int darkPenalty(int dark, int cells) {
    if (cells <= 0) return 0;
    const float share = static_cast<float>(dark) / static_cast<float>(cells);
    const float percent = share * 100.0f;
    const int t = static_cast<int>(percent - 50.0f);
    return 10 * (std::abs(t) / 5);
}

int penalty(const BitLines& rows, const BitLines& columns) {
    return runPenalty(rows) + runPenalty(columns) + blockPenalty(rows) + finderPenalty(rows) + finderPenalty(columns) +
           darkPenalty(rows.darkCount(), rows.count() * rows.length());
}

} // namespace qr
