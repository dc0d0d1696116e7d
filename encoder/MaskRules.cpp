#include "MaskRules.h"

#include "EncoderError.h"

#include <cstdlib>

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

int MaskHelper::penaltyRule1Line(const ByteMatrix& m, bool horizontal) const {
    const int lines = horizontal ? m.height() : m.width();
    const int length = horizontal ? m.width() : m.height();
    const uint8_t* cells = m.data();
    const ptrdiff_t along = horizontal ? 1 : m.width();
    const ptrdiff_t across = horizontal ? m.width() : 1;
    int penalty = 0;
    int previous = -1;
    for (int i = 0; i < lines; ++i) {
        const uint8_t* p = cells + i * across;
        int count = 0;
        for (int j = 0; j < length; ++j, p += along) {
            if (*p == previous) {
                ++count;
                if (count == 5) penalty += 3;
                else if (count > 5) penalty += 1;
            } else {
                count = 1;
                previous = *p;
            }
        }
    }
    return penalty;
}

int MaskHelper::penaltyRule2(const ByteMatrix& m) const {
    const int w = m.width(), h = m.height();
    const uint8_t* c = m.data();
    int penalty = 0;
    for (int y = 0; y + 1 < h; ++y) {
        const uint8_t* r0 = c + static_cast<ptrdiff_t>(y) * w;
        const uint8_t* r1 = r0 + w;
        for (int x = 0; x + 1 < w; ++x) {
            const uint8_t v = r0[x];
            if (v == r0[x + 1] && v == r1[x] && v == r1[x + 1]) penalty += 3;
        }
    }
    return penalty;
}

namespace {
// Cells at `start`, `start + step`, ... match 1,0,1,1,1,0,1.
inline bool finderLike(const uint8_t* p, ptrdiff_t step) {
    return p[0] == 1 && p[step] == 0 && p[2 * step] == 1 && p[3 * step] == 1 && p[4 * step] == 1 &&
           p[5 * step] == 0 && p[6 * step] == 1;
}
inline bool lightRun(const uint8_t* p, ptrdiff_t step) {
    return p[0] == 0 && p[step] == 0 && p[2 * step] == 0 && p[3 * step] == 0;
}
} // namespace

int MaskHelper::penaltyRule3(const ByteMatrix& m) const {
    const int w = m.width(), h = m.height();
    const uint8_t* c = m.data();
    int penalty = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = c + static_cast<ptrdiff_t>(y) * w + x;
            if (x + 6 < w && finderLike(p, 1) &&
                ((x + 10 < w && lightRun(p + 7, 1)) || (x - 4 >= 0 && lightRun(p - 4, 1))))
                penalty += 40;
            if (y + 6 < h && finderLike(p, w) &&
                ((y + 10 < h && lightRun(p + 7 * static_cast<ptrdiff_t>(w), w)) ||
                 (y - 4 >= 0 && lightRun(p - 4 * static_cast<ptrdiff_t>(w), w))))
                penalty += 40;
        }
    }
    return penalty;
}

int MaskHelper::penaltyRule4(const ByteMatrix& m) const {
    const size_t n = static_cast<size_t>(m.width()) * static_cast<size_t>(m.height());
    const uint8_t* c = m.data();
    int dark = 0;
    for (size_t i = 0; i < n; ++i) dark += c[i] == 1;
    const float ratio = static_cast<float>(dark) / static_cast<float>(n);
    const int t = static_cast<int>(static_cast<double>(ratio) * 100.0 - 50.0);
    return 10 * (std::abs(t) / 5);
}

} // namespace qr
