#include "Model1.h"

#include "BchCodes.h"
#include "DataMasks.h"
#include "ReedSolomon.h"
#include "SymbolText.h"

#include <array>
#include <bit>
#include <iconv.h>

namespace decoder {

namespace {

// ---- Model 1 tables (ISO/IEC 18004:2000, M.4.2 Table M.2 and M.5 Table M.4) ----

struct Blocks {
    int checks; // per block
    int count;
    int data;   // per block
};

// [version - 1][level], levels in the order L, M, Q, H.
constexpr Blocks kBlocks[14][4] = {
    {{7, 1, 19}, {10, 1, 16}, {13, 1, 13}, {17, 1, 9}},
    {{10, 1, 36}, {16, 1, 30}, {22, 1, 24}, {30, 1, 16}},
    {{15, 1, 57}, {28, 1, 44}, {36, 1, 36}, {48, 1, 24}},
    {{20, 1, 80}, {40, 1, 60}, {50, 1, 50}, {66, 1, 34}},
    {{26, 1, 108}, {52, 1, 82}, {66, 1, 68}, {44, 2, 23}},
    {{34, 1, 136}, {32, 2, 53}, {42, 2, 43}, {56, 2, 29}},
    {{42, 1, 170}, {40, 2, 66}, {52, 2, 54}, {46, 3, 24}},
    {{24, 2, 104}, {48, 2, 80}, {64, 2, 64}, {56, 3, 29}},
    {{30, 2, 123}, {60, 2, 93}, {50, 3, 52}, {68, 3, 34}},
    {{34, 2, 145}, {68, 2, 111}, {58, 3, 61}, {58, 4, 31}},
    {{40, 2, 168}, {40, 4, 64}, {52, 4, 52}, {54, 5, 29}},
    {{46, 2, 192}, {46, 4, 73}, {58, 4, 61}, {62, 5, 33}},
    {{36, 3, 144}, {52, 4, 83}, {66, 4, 69}, {58, 6, 32}},
    {{40, 3, 163}, {60, 4, 92}, {60, 5, 62}, {66, 6, 35}},
};

// Errors a block may have mended: half its check codewords, less the ones
// small symbols keep for detecting misreads (as Model 2 does, 7.5.1 Table 9).
int maxErrors(int checks) {
    const int kept = checks <= 7 ? 3 : checks <= 10 ? 2 : checks <= 15 ? 1 : 0;
    return (checks - kept) / 2;
}

// The Model 1 format codeword (the BCH(15,5) code of Model 2, masked with
// kModel1FormatMask) nearest to the bits read, within 3 bits; -1 when none is.
int formatData(int bits) {
    int best = -1, bestDistance = 4;
    for (int data = 0; data < 32; ++data) {
        const int word = qr::formatCodeword(data) ^ qr::kFormatMask ^ qr::kModel1FormatMask;
        const int distance = std::popcount(static_cast<unsigned>(bits ^ word));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = data;
        }
    }
    return best;
}

// The codewords in the order Model 1 places them (Annex M): from the right edge
// leftwards in vertical 2 x 4 blocks beside the top-right finder, then
// horizontal 4 x 2 blocks up each band of four columns, then vertical 2 x 4
// blocks between the two left finder patterns; the extension patterns of the
// larger versions are left out. Each codeword's first bit is its block's
// bottom-right module, then leftwards along the row, then the row above.
std::vector<int> placedCodewords(const std::vector<uint8_t>& modules, int d, int mask) {
    std::vector<int> words;
    auto word = [&](int right, int bottom, int width) {
        int v = 0;
        for (int b = 0; b < 8; ++b) {
            const int x = right - b % width, y = bottom - b / width;
            v = (v << 1) | ((modules[static_cast<size_t>(y * d + x)] != 0) != (qr::dataMaskBit(mask, x, y) == 1));
        }
        words.push_back(v);
    };
    const int bands = d / 4 + 3;
    for (int band = 0; band < bands; ++band) {
        if (band <= 1) {
            const int rows = (d - 8) / 4;
            for (int i = 0; i < rows; ++i) {
                if (band == 0 && i % 2 == 0 && i > 0 && i < rows - 1) continue; // extension pattern
                word(d - 1 - 2 * band, d - 1 - 4 * i, 2);
            }
        } else if (bands - band <= 4) {
            const int rows = (d - 16) / 4;
            const int right = (bands - band - 1) * 2 + 1 + (bands - band == 4 ? 1 : 0); // steps over the timing column
            for (int i = 0; i < rows; ++i) word(right, d - 9 - 4 * i, 2);
        } else {
            const int rows = d / 2;
            for (int i = 0; i < rows; ++i) {
                if (band == 2 && i >= rows - 4) continue;                               // top-right finder
                if (i == 0 && band % 2 == 1 && band + 1 != bands - 4) continue;          // extension pattern
                word(d - 5 - 4 * (band - 2), d - 1 - 2 * i - (i >= rows - 3 ? 1 : 0), 4); // steps over the timing row
            }
        }
    }
    if (!words.empty()) words[0] &= 0x0F; // the four 0 bits that open the stream sit in the corner
    return words;
}

// ---- the data stream (modes as 7.4, after the four 0 bits of Model 1) ----

class Bits {
public:
    explicit Bits(const std::vector<int>& bytes) : bytes_(bytes) {}
    int left() const { return static_cast<int>(bytes_.size()) * 8 - pos_; }
    int read(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i, ++pos_)
            v = (v << 1) | ((bytes_[static_cast<size_t>(pos_ / 8)] >> (7 - pos_ % 8)) & 1);
        return v;
    }

private:
    const std::vector<int>& bytes_;
    int pos_ = 0;
};

std::string latin1ToUtf8(const std::string& s) {
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<uint8_t>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> shiftJisToUtf8(const std::string& s) {
    iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = s, out(s.size() * 3 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::string> parseStream(const std::vector<int>& data, int version) {
    static constexpr char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    Bits bits(data);
    bits.read(4);
    const bool large = version >= 10;
    std::string out;
    bool kanji = false;
    while (bits.left() >= 4) {
        const int mode = bits.read(4);
        if (mode == 0) break;
        if (mode == 1) { // numeric
            const int countBits = large ? 12 : 10;
            if (bits.left() < countBits) return std::nullopt;
            int count = bits.read(countBits);
            for (; count >= 3; count -= 3) {
                if (bits.left() < 10) return std::nullopt;
                const int v = bits.read(10);
                if (v > 999) return std::nullopt;
                out += static_cast<char>('0' + v / 100);
                out += static_cast<char>('0' + v / 10 % 10);
                out += static_cast<char>('0' + v % 10);
            }
            if (count > 0) {
                const int width = count == 2 ? 7 : 4;
                if (bits.left() < width) return std::nullopt;
                const int v = bits.read(width);
                if (v >= (count == 2 ? 100 : 10)) return std::nullopt;
                if (count == 2) out += static_cast<char>('0' + v / 10);
                out += static_cast<char>('0' + v % 10);
            }
        } else if (mode == 2) { // alphanumeric
            const int countBits = large ? 11 : 9;
            if (bits.left() < countBits) return std::nullopt;
            int count = bits.read(countBits);
            for (; count >= 2; count -= 2) {
                if (bits.left() < 11) return std::nullopt;
                const int v = bits.read(11);
                if (v >= 45 * 45) return std::nullopt;
                out += kAlphanumeric[v / 45];
                out += kAlphanumeric[v % 45];
            }
            if (count == 1) {
                if (bits.left() < 6) return std::nullopt;
                const int v = bits.read(6);
                if (v >= 45) return std::nullopt;
                out += kAlphanumeric[v];
            }
        } else if (mode == 4) { // 8-bit bytes
            const int countBits = large ? 16 : 8;
            if (bits.left() < countBits) return std::nullopt;
            const int count = bits.read(countBits);
            if (bits.left() < 8 * count) return std::nullopt;
            for (int i = 0; i < count; ++i) out += static_cast<char>(bits.read(8));
        } else if (mode == 8) { // kanji, 13 bits each, as Shift JIS
            const int countBits = large ? 10 : 8;
            if (bits.left() < countBits) return std::nullopt;
            const int count = bits.read(countBits);
            if (bits.left() < 13 * count) return std::nullopt;
            for (int i = 0; i < count; ++i) {
                const int v = bits.read(13);
                const int code = (v / 0xC0) << 8 | (v % 0xC0);
                const int sjis = code + (code < 0x1F00 ? 0x8140 : 0xC140);
                out += static_cast<char>(sjis >> 8);
                out += static_cast<char>(sjis & 0xFF);
            }
            kanji = true;
        } else {
            return std::nullopt; // no other modes in Model 1
        }
    }
    if (kanji) return shiftJisToUtf8(out);
    // Model 1 has no ECI: byte segments by the common rule, else Latin-1.
    return unmarkedText(out).value_or(latin1ToUtf8(out));
}

} // namespace

std::optional<Model1Text> readModel1(const std::vector<uint8_t>& modules, int d) {
    const int version = (d - 17) / 4;
    if (d % 4 != 1 || version < 1 || version > 14 || modules.size() != static_cast<size_t>(d) * static_cast<size_t>(d))
        return std::nullopt;
    auto dark = [&](int x, int y) { return modules[static_cast<size_t>(y * d + x)] != 0 ? 1 : 0; };

    // Format information, both copies, bit 14 first (cells as 7.9.1).
    int first = 0, second = 0;
    for (int x = 0; x < 6; ++x) first = first << 1 | dark(x, 8);
    first = first << 1 | dark(7, 8);
    first = first << 1 | dark(8, 8);
    first = first << 1 | dark(8, 7);
    for (int y = 5; y >= 0; --y) first = first << 1 | dark(8, y);
    for (int y = d - 1; y >= d - 7; --y) second = second << 1 | dark(8, y);
    for (int x = d - 8; x < d; ++x) second = second << 1 | dark(x, 8);
    int format = formatData(first);
    if (format < 0) format = formatData(second);
    if (format < 0) return std::nullopt;
    static constexpr int kLevelOfBits[4] = {1, 0, 3, 2}; // 00 M, 01 L, 10 H, 11 Q
    const int level = kLevelOfBits[format >> 3];
    const Blocks& b = kBlocks[version - 1][level];

    const std::vector<int> words = placedCodewords(modules, d, format & 7);
    if (static_cast<int>(words.size()) != b.count * (b.data + b.checks)) return std::nullopt;
    // Unlike Model 2, the blocks are not interleaved: the data codewords of
    // each block in turn, then the check codewords of each block in turn.
    std::vector<std::vector<int>> blocks(static_cast<size_t>(b.count));
    size_t next = 0;
    for (auto& block : blocks)
        for (int k = 0; k < b.data; ++k) block.push_back(words[next++]);
    for (auto& block : blocks)
        for (int k = 0; k < b.checks; ++k) block.push_back(words[next++]);
    std::vector<int> data;
    for (auto& block : blocks) {
        if (!qr::correctErrors(block, b.checks, maxErrors(b.checks))) return std::nullopt;
        data.insert(data.end(), block.begin(), block.begin() + b.data);
    }
    std::optional<std::string> text = parseStream(data, version);
    if (!text || text->empty()) return std::nullopt;
    return Model1Text{std::move(*text), version, level};
}

} // namespace decoder
