#include "CoveredSymbol.h"

#include "BchCodes.h"
#include "BentGrid.h"
#include "DataMasks.h"
#include "ReedSolomon.h"
#include "Version.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace decoder {

namespace {

// Check codewords each block keeps unspent: with e erasures and t errors a
// block is taken only when 2t + e <= checks - kMargin, so that a grid that is
// no symbol's, or one misplaced, has about one chance in 255^3 a block of
// passing.
constexpr int kMargin = 3;

// A symbol's fixed modules (ISO/IEC 18004, 6.3): 1 dark, 0 light, -1 a data
// module. The format and version information are drawn from their words:
// `format` the 15 masked bits, `version` 18 bits (versions 7 and up).
std::vector<int8_t> fixedModules(int version, int format) {
    const int d = 17 + 4 * version;
    std::vector<int8_t> m(static_cast<size_t>(d * d), -1);
    auto set = [&](int x, int y, int v) { m[static_cast<size_t>(y * d + x)] = static_cast<int8_t>(v); };
    // Finder patterns with their separators.
    for (const auto& [cx, cy] : {std::pair{3, 3}, std::pair{d - 4, 3}, std::pair{3, d - 4}})
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= d || y >= d) continue;
                const int ring = std::max(std::abs(dx), std::abs(dy));
                set(x, y, ring != 2 && ring != 4);
            }
    for (int i = 8; i < d - 8; ++i) {
        set(i, 6, i % 2 == 0);
        set(6, i, i % 2 == 0);
    }
    const std::vector<int> centres = qr::alignmentCentres(version);
    for (int y : centres)
        for (int x : centres) {
            if ((x == 6 && y == 6) || (x == 6 && y == d - 7) || (x == d - 7 && y == 6)) continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) set(x + dx, y + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    // Format information (7.9.1), bit 14 first in each copy, and the dark module.
    for (int k = 0; k < 15; ++k) {
        const int bit = (format >> (14 - k)) & 1;
        const int x1 = k < 6 ? k : k == 6 ? 7 : 8, y1 = k < 7 ? 8 : k == 7 ? 8 : k == 8 ? 7 : 14 - k;
        set(x1, y1, bit);
        if (k < 7)
            set(8, d - 1 - k, bit);
        else
            set(d - 15 + k, 8, bit);
    }
    set(8, d - 8, 1);
    // Version information (7.10), bit 0 nearest the corner.
    if (version >= 7) {
        const int word = qr::versionCodeword(version);
        for (int i = 0; i < 18; ++i) {
            const int bit = (word >> i) & 1;
            set(d - 11 + i % 3, i / 3, bit);
            set(i / 3, d - 11 + i % 3, bit);
        }
    }
    return m;
}

// The data modules' places in placement order (7.7.3): two columns at a
// time from the right edge, upwards and downwards in turn, over column 6.
std::vector<int> dataPlaces(const std::vector<int8_t>& fixed, int d) {
    std::vector<int> places;
    for (int right = d - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;
        const bool upwards = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < d; ++vert)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j, y = upwards ? d - 1 - vert : vert;
                if (fixed[static_cast<size_t>(y * d + x)] < 0) places.push_back(y * d + x);
            }
    }
    return places;
}

// The 5 format data bits (level code << 3 | mask) nearest either copy read,
// within three bits; -1 when neither copy is that near one.
int formatData(const std::vector<uint8_t>& modules, int d) {
    int best = -1, bestDistance = 4;
    for (int copy = 0; copy < 2; ++copy) {
        int bits = 0;
        for (int k = 0; k < 15; ++k) {
            const int x = copy == 0 ? (k < 6 ? k : k == 6 ? 7 : 8) : (k < 7 ? 8 : d - 15 + k);
            const int y = copy == 0 ? (k < 7 ? 8 : k == 7 ? 8 : k == 8 ? 7 : 14 - k) : (k < 7 ? d - 1 - k : 8);
            bits = bits << 1 | (modules[static_cast<size_t>(y * d + x)] != 0);
        }
        for (int data = 0; data < 32; ++data) {
            const int distance = std::popcount(static_cast<unsigned>(bits ^ qr::formatCodeword(data)));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = data;
            }
        }
    }
    return best;
}

// Whether either copy of the version information reads as `version` within
// three bits (versions below 7 have none).
bool versionReads(const std::vector<uint8_t>& modules, int d, int version) {
    if (version < 7) return true;
    const int word = qr::versionCodeword(version);
    for (int copy = 0; copy < 2; ++copy) {
        int bits = 0;
        for (int i = 0; i < 18; ++i) {
            const int x = copy == 0 ? d - 11 + i % 3 : i / 3, y = copy == 0 ? i / 3 : d - 11 + i % 3;
            bits |= (modules[static_cast<size_t>(y * d + x)] != 0) << i;
        }
        if (std::popcount(static_cast<unsigned>(bits ^ word)) <= 3) return true;
    }
    return false;
}

// A read symbol's codewords and where they lie, ready to be corrected with
// any set of covered modules.
class Codewords {
public:
    Codewords(const std::vector<uint8_t>& modules, int version) : version_(version), d_(17 + 4 * version) {
        const int data = formatData(modules, d_);
        if (data < 0 || !versionReads(modules, d_, version)) return;
        format_ = data;
        static constexpr int kOrdinalOfCode[4] = {2, 1, 4, 3}; // format code 0 M, 1 L, 2 H, 3 Q
        const qr::Version& v = qr::versions()[static_cast<size_t>(version - 1)];
        const qr::EcBlocks& blocks = v.ecBlocksFor(qr::ecLevels()[static_cast<size_t>(kOrdinalOfCode[data >> 3] - 1)]);
        checks_ = blocks.ecPerBlock();
        for (const qr::Ecb& g : blocks.groups())
            for (int i = 0; i < g.count; ++i) dataPerBlock_.push_back(g.dataCodewords);
        const std::vector<int> places = dataPlaces(fixedModules(version, 0), d_);
        const int mask = data & 7, total = v.totalCodewords();
        if (static_cast<int>(places.size()) < 8 * total) return;
        for (int k = 0; k < total; ++k) {
            int word = 0;
            for (int b = 0; b < 8; ++b) {
                const int p = places[static_cast<size_t>(8 * k + b)];
                word = word << 1 | ((modules[static_cast<size_t>(p)] != 0) != (qr::dataMaskBit(mask, p % d_, p / d_) == 1));
            }
            words_.push_back(word);
        }
        places_.assign(places.begin(), places.begin() + 8 * total);
        // The interleaving (7.6): data codewords of every block in turn, then
        // their check codewords; a block's index of each codeword.
        const size_t n = dataPerBlock_.size();
        const int longest = *std::max_element(dataPerBlock_.begin(), dataPerBlock_.end());
        for (int i = 0; i < longest; ++i)
            for (size_t b = 0; b < n; ++b)
                if (i < dataPerBlock_[b]) order_.push_back({b, i});
        for (int i = 0; i < checks_; ++i)
            for (size_t b = 0; b < n; ++b) order_.push_back({b, dataPerBlock_[b] + i});
    }

    bool readable() const { return !words_.empty() && order_.size() == words_.size(); }

    // The clean modules when every block mends with the codewords touching
    // `covered` (d x d, 1 hidden) erased; empty otherwise.
    std::vector<uint8_t> mended(const std::vector<uint8_t>& covered) const {
        // Each block's codewords, and its covered ones: (covered modules, index).
        std::vector<std::vector<int>> blocks(dataPerBlock_.size());
        std::vector<std::vector<std::pair<int, int>>> erased(dataPerBlock_.size());
        for (size_t b = 0; b < blocks.size(); ++b) blocks[b].resize(static_cast<size_t>(dataPerBlock_[b] + checks_));
        for (size_t k = 0; k < words_.size(); ++k) {
            const auto [b, i] = order_[k];
            blocks[b][static_cast<size_t>(i)] = words_[k];
            int hidden = 0;
            for (int bit = 0; bit < 8; ++bit) hidden += covered[static_cast<size_t>(places_[8 * k + static_cast<size_t>(bit)])];
            if (hidden > 0) erased[b].push_back({hidden, i});
        }
        for (size_t b = 0; b < blocks.size(); ++b) {
            // A block that does not mend with all of them erased (most often
            // one the region's edge crosses so that it has more erasures than
            // it can pay for: the interleaving spreads a square unevenly)
            // keeps the codewords with one or two covered modules as read,
            // fewest first, up to seven: each is right as often as not.
            std::sort(erased[b].begin(), erased[b].end(), std::greater<>());
            const int e = static_cast<int>(erased[b].size());
            int kept = std::min(e, checks_ - kMargin);
            bool mended = false;
            for (; !mended && kept >= 0 && (kept == e || erased[b][static_cast<size_t>(kept)].first <= 2); --kept) {
                std::vector<int> places;
                for (int j = 0; j < kept; ++j) places.push_back(erased[b][static_cast<size_t>(j)].second);
                mended = qr::correctErrata(blocks[b], checks_, places, (checks_ - kMargin - kept) / 2);
                if (kept < e - 6) break;
            }
            if (!mended) return {};
        }
        const int mask = format_ & 7;
        const std::vector<int8_t> fixed = fixedModules(version_, qr::formatCodeword(format_));
        std::vector<uint8_t> out(fixed.size());
        for (size_t p = 0; p < fixed.size(); ++p) {
            const int x = static_cast<int>(p) % d_, y = static_cast<int>(p) / d_;
            // Data modules past the last codeword (remainder bits) are 0 before masking.
            out[p] = static_cast<uint8_t>(fixed[p] >= 0 ? fixed[p] : qr::dataMaskBit(mask, x, y));
        }
        for (size_t k = 0; k < words_.size(); ++k) {
            const auto [b, i] = order_[k];
            const int word = blocks[b][static_cast<size_t>(i)];
            for (int bit = 0; bit < 8; ++bit) {
                const int p = places_[8 * k + static_cast<size_t>(bit)];
                out[static_cast<size_t>(p)] =
                    static_cast<uint8_t>(((word >> (7 - bit)) & 1) != qr::dataMaskBit(mask, p % d_, p / d_));
            }
        }
        return out;
    }

private:
    int version_, d_;
    int format_ = -1;
    int checks_ = 0;
    std::vector<int> dataPerBlock_;
    std::vector<int> words_;  // as placed
    std::vector<int> places_; // module index of each bit, 8 a codeword
    std::vector<std::pair<size_t, int>> order_; // (block, index in block) of each codeword placed
};

// The regions that may be covered, likeliest first, as d x d masks: the box
// around the flat patches near the centre, then squares over the centre of
// growing size.
std::vector<std::vector<uint8_t>> coverHypotheses(const std::vector<uint8_t>& grays, int d, int dark, int light) {
    std::vector<std::vector<uint8_t>> out;
    auto box = [&](int x0, int y0, int x1, int y1) { // inclusive
        std::vector<uint8_t> m(static_cast<size_t>(d * d), 0);
        for (int y = std::max(0, y0); y <= std::min(d - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(d - 1, x1); ++x) m[static_cast<size_t>(y * d + x)] = 1;
        return m;
    };
    // Flat: the module and its eight neighbours within a quarter of the
    // contrast of each other. Data modules are that alike one time in 256;
    // a logo's plain areas always are. Anywhere but at the finder patterns
    // and their format information: a logo may reach the timing patterns.
    const int spread = std::max(8, (light - dark) / 4);
    std::vector<uint8_t> flat(static_cast<size_t>(d * d), 0);
    for (int y = 1; y < d - 1; ++y)
        for (int x = 1; x < d - 1; ++x) {
            if ((x < 9 || x >= d - 9) && (y < 9 || (x < 9 && y >= d - 9))) continue;
            int lo = 255, hi = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int v = grays[static_cast<size_t>((y + dy) * d + x + dx)];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            flat[static_cast<size_t>(y * d + x)] = hi - lo <= spread;
        }
    // Patches of at least four flat modules (8-connected); the box around
    // the largest and those that reach within two modules of that box.
    std::vector<int> label(flat.size(), -1);
    struct Patch {
        int x0, y0, x1, y1, size;
    };
    std::vector<Patch> patches;
    for (size_t s = 0; s < flat.size(); ++s) {
        if (!flat[s] || label[s] >= 0) continue;
        Patch p{d, d, -1, -1, 0};
        std::vector<int> stack{static_cast<int>(s)};
        label[s] = static_cast<int>(patches.size());
        while (!stack.empty()) {
            const int q = stack.back();
            stack.pop_back();
            const int x = q % d, y = q / d;
            p.x0 = std::min(p.x0, x), p.y0 = std::min(p.y0, y), p.x1 = std::max(p.x1, x), p.y1 = std::max(p.y1, y);
            ++p.size;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= d || ny >= d) continue;
                    const size_t n = static_cast<size_t>(ny * d + nx);
                    if (flat[n] && label[n] < 0) {
                        label[n] = label[s];
                        stack.push_back(static_cast<int>(n));
                    }
                }
        }
        patches.push_back(p);
    }
    std::erase_if(patches, [](const Patch& p) { return p.size < 4; });
    if (!patches.empty()) {
        std::sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.size > b.size; });
        Patch b = patches.front();
        for (bool grown = true; grown;) {
            grown = false;
            for (const Patch& p : patches) {
                const bool near = p.x0 <= b.x1 + 3 && p.x1 >= b.x0 - 3 && p.y0 <= b.y1 + 3 && p.y1 >= b.y0 - 3;
                const bool inside = p.x0 >= b.x0 && p.x1 <= b.x1 && p.y0 >= b.y0 && p.y1 <= b.y1;
                if (!near || inside) continue;
                b.x0 = std::min(b.x0, p.x0), b.y0 = std::min(b.y0, p.y0), b.x1 = std::max(b.x1, p.x1),
                b.y1 = std::max(b.y1, p.y1);
                grown = true;
            }
        }
        // A flat module's neighbours are covered too: the box one module
        // wider; or the flat patches reach over modules of the logo's colour
        // beside it, or its edge is ragged.
        for (int grow : {1, 0, 2}) out.push_back(box(b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow));
    }
    // Squares over the centre, odd sides from 5 modules up to two thirds of
    // the symbol's.
    const int c = d / 2;
    for (int side = 5; side <= 2 * d / 3; side += 2) out.push_back(box(c - side / 2, c - side / 2, c + side / 2, c + side / 2));
    return out;
}

} // namespace

namespace detail {

std::vector<uint8_t> mendedModules(const std::vector<uint8_t>& modules, const std::vector<uint8_t>& covered, int version) {
    const size_t cells = static_cast<size_t>(17 + 4 * version) * static_cast<size_t>(17 + 4 * version);
    if (version < 1 || version > 40 || modules.size() != cells || covered.size() != cells) return {};
    const Codewords words(modules, version);
    return words.readable() ? words.mended(covered) : std::vector<uint8_t>{};
}

} // namespace detail

std::vector<MendedSymbol> coveredSymbols(const QImage& gray, const std::vector<FinderTriple>& triples) {
    std::vector<MendedSymbol> out;
    for (const FinderTriple& t : triples) {
        for (const PerspectiveGrid& g : perspectiveGrids(gray, t, 3)) {
            const int d = 17 + 4 * g.version;
            const std::vector<uint8_t> grays = moduleGrays(gray, g.corners, d);
            if (grays.empty()) continue;
            // Dark and light as the finder patterns show them.
            const std::vector<int8_t> fixed = fixedModules(g.version, 0);
            long sum[2] = {0, 0}, count[2] = {0, 0};
            for (int y = 0; y < d; ++y)
                for (int x = 0; x < d; ++x) {
                    const bool finder = (x < 7 && y < 7) || (x >= d - 7 && y < 7) || (x < 7 && y >= d - 7);
                    if (!finder) continue;
                    const int k = fixed[static_cast<size_t>(y * d + x)];
                    sum[k] += grays[static_cast<size_t>(y * d + x)];
                    ++count[k];
                }
            const int light = static_cast<int>(sum[0] / count[0]), dark = static_cast<int>(sum[1] / count[1]);
            if (light - dark < 30) continue;
            const int threshold = (light + dark) / 2;
            std::vector<uint8_t> modules(grays.size());
            for (size_t k = 0; k < grays.size(); ++k) modules[k] = grays[k] < threshold;
            const Codewords words(modules, g.version);
            if (!words.readable()) continue;
            for (const std::vector<uint8_t>& covered : coverHypotheses(grays, d, dark, light)) {
                std::vector<uint8_t> mended = words.mended(covered);
                if (mended.empty()) continue;
                out.push_back({g.version, g.corners, std::move(mended)});
                break;
            }
            if (!out.empty()) return out;
        }
    }
    return out;
}

} // namespace decoder
