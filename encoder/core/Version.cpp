/*
 * Builds the read-only tables behind the encoder's symbol layout: the three data modes with their
 * count-field widths, the four error-correction levels, the forty versions with their block
 * structure, and the alignment-pattern centres of a version. Each table is a function-local static
 * built on first call, so the references handed out stay valid for the rest of the program. Mode
 * widths come from comma-separated text through parseIntList. Each Version is assembled from
 * kBlockTable, whose column order L, M, Q, H must match the EcLevel ordinals 1 to 4, because
 * ecBlocksFor indexes by ordinal - 1.
 */
#include "Version.h"

#include <algorithm>
#include <climits>

namespace qr {

namespace {

// A decimal integer with an optional minus sign, read up to the first other
// character; 0 when there are no digits or the value does not fit an int.
int readInt(std::string_view piece) {
    // A leading '-' is only a sign. A lone "-", or a piece starting with a space or '+', reads no
    // digits and gives 0. Digits stop at the first other character, so "12a" gives 12.
    const bool negative = !piece.empty() && piece[0] == '-';
    long long value = 0;
    size_t i = negative ? 1 : 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        value = value * 10 + (piece[i] - '0');
        // The bound is one past INT_MAX so that "-2147483648" still reaches INT_MIN. Stopping here
        // also keeps long long from overflowing on long digit runs. "2147483648" without a sign
        // passes this test only to fail the range check below.
        if (value > 2147483648LL) return 0;
    }
    if (negative) value = -value;
    return value < INT_MIN || value > INT_MAX ? 0 : static_cast<int>(value);
}

} // namespace

std::vector<int> parseIntList(std::string_view text, std::string_view separator, int maxCount) {
    std::vector<int> out;
    // This is only a capacity guess. It counts the first separator character, or NUL bytes when
    // the separator is empty, so a longer separator may over-reserve but never changes the result.
    out.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), separator.empty() ? '\0' : separator[0])) + 1);
    size_t pos = 0;
    // maxCount caps how many pieces are read, and 0 yields an empty vector. With "1,2,3" and
    // maxCount 2, the text after the second separator is never looked at, giving {1, 2}.
    while (maxCount < 0 || static_cast<int>(out.size()) < maxCount) {
        // An empty separator never splits, so the whole text becomes one number.
        const size_t next = separator.empty()       ? std::string_view::npos
                            : separator.size() == 1 ? text.find(separator[0], pos)
                                                    : text.find(separator, pos);
        // The last piece runs to the end of the text, so an empty text or a trailing separator
        // still adds a piece that reads as 0: "" gives {0} and "1," gives {1, 0}.
        const std::string_view piece = text.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
        out.push_back(readInt(piece));
        if (next == std::string_view::npos) break;
        // Skipping the whole separator, not one character, keeps a multi-character separator out
        // of the next piece.
        pos = next + separator.size();
    }
    return out;
}

// countWidth reads up to index 2, so countWidths must hold at least three comma-separated numbers,
// as each string in modes() does.
Mode::Mode(std::string name, int indicator, std::string_view countWidths)
    : widths_(parseIntList(countWidths)), indicator_(indicator), name_(std::move(name)) {}

int Mode::countWidth(const Version& version) const {
    const int v = version.number();
    // Any number above 26 takes the third width and any below 10 the first. For example, byte mode
    // at version 10 reads widths_[1], 16 bits, and at version 9 only 8.
    return widths_[v <= 9 ? 0 : v <= 26 ? 1 : 2];
}

// The list is built on first call and never changed, so references returned here and by the two
// accessors below stay valid. The numbers 1, 2 and 4 are stored as the modes' indicators.
const std::vector<Mode>& modes() {
    static const std::vector<Mode> all{
        Mode("数字", 1, "10,12,14"),
        Mode("字母数字", 2, "9,11,13"),
        Mode("字节", 4, "8,16,16"),
    };
    return all;
}

// These accessors depend on the list order in modes(): reordering it changes which mode they
// return.
const Mode& alphanumericMode() { return modes()[1]; }
const Mode& byteMode() { return modes()[2]; }

const std::vector<EcLevel>& ecLevels() {
    // The list is kept in ordinal order, so ecLevels()[i] has ordinal i + 1, which ecBlocksFor
    // turns back into index i. The format codes follow another order, with M as 0.
    static const std::vector<EcLevel> all{EcLevel(1, 1, "L"), EcLevel(2, 0, "M"), EcLevel(3, 3, "Q"), EcLevel(4, 2, "H")};
    return all;
}

// Sums block counts over the groups. For example, version 5 at Q has 2 + 2 = 4 blocks.
int EcBlocks::numBlocks() const {
    int n = 0;
    for (const Ecb& g : groups_) n += g.count;
    return n;
}

Version::Version(int number, std::vector<EcBlocks> blocks) : number_(number), blocks_(std::move(blocks)) {
    totalCodewords_ = 0;
    // Only level L is summed, because every level of a version covers the same number of
    // codewords, data plus error correction. blocks_ must therefore hold at least one level.
    const EcBlocks& l = blocks_[0];
    // Version 1 gives 1 × (19 + 7) = 26. Version 5 at L gives 1 × (108 + 26) = 134, the same as
    // Q's 2 × (15 + 18) + 2 × (16 + 18).
    for (const Ecb& g : l.groups()) totalCodewords_ += g.count * (g.dataCodewords + l.ecPerBlock());
}

namespace {

// One cell of kBlockTable: a level's error-correction codewords per block and up to two block
// groups. The fixed pair keeps the table constexpr, and versions() filters out empty groups so
// that EcBlocks holds only real ones.
struct LevelRow {
    int ecPerBlock;
    Ecb groups[2]; // a group of count 0 is absent
};

// ISO/IEC 18004:2015, table 9: per version the levels L, M, Q, H, each as
// error-correction codewords per block, then (blocks, data codewords per block)
// for the short blocks and the blocks one data codeword longer.
constexpr LevelRow kBlockTable[40][4] = {
    //  L                              M                              Q                              H
    {{ 7, {{ 1,  19}, { 0,   0}}}, {10, {{ 1,  16}, { 0,   0}}}, {13, {{ 1,  13}, { 0,   0}}}, {17, {{ 1,   9}, { 0,   0}}}}, //  1  total   26
    {{10, {{ 1,  34}, { 0,   0}}}, {16, {{ 1,  28}, { 0,   0}}}, {22, {{ 1,  22}, { 0,   0}}}, {28, {{ 1,  16}, { 0,   0}}}}, //  2  total   44
    {{15, {{ 1,  55}, { 0,   0}}}, {26, {{ 1,  44}, { 0,   0}}}, {18, {{ 2,  17}, { 0,   0}}}, {22, {{ 2,  13}, { 0,   0}}}}, //  3  total   70
    {{20, {{ 1,  80}, { 0,   0}}}, {18, {{ 2,  32}, { 0,   0}}}, {26, {{ 2,  24}, { 0,   0}}}, {16, {{ 4,   9}, { 0,   0}}}}, //  4  total  100
    {{26, {{ 1, 108}, { 0,   0}}}, {24, {{ 2,  43}, { 0,   0}}}, {18, {{ 2,  15}, { 2,  16}}}, {22, {{ 2,  11}, { 2,  12}}}}, //  5  total  134
    {{18, {{ 2,  68}, { 0,   0}}}, {16, {{ 4,  27}, { 0,   0}}}, {24, {{ 4,  19}, { 0,   0}}}, {28, {{ 4,  15}, { 0,   0}}}}, //  6  total  172
    {{20, {{ 2,  78}, { 0,   0}}}, {18, {{ 4,  31}, { 0,   0}}}, {18, {{ 2,  14}, { 4,  15}}}, {26, {{ 4,  13}, { 1,  14}}}}, //  7  total  196
    {{24, {{ 2,  97}, { 0,   0}}}, {22, {{ 2,  38}, { 2,  39}}}, {22, {{ 4,  18}, { 2,  19}}}, {26, {{ 4,  14}, { 2,  15}}}}, //  8  total  242
    {{30, {{ 2, 116}, { 0,   0}}}, {22, {{ 3,  36}, { 2,  37}}}, {20, {{ 4,  16}, { 4,  17}}}, {24, {{ 4,  12}, { 4,  13}}}}, //  9  total  292
    {{18, {{ 2,  68}, { 2,  69}}}, {26, {{ 4,  43}, { 1,  44}}}, {24, {{ 6,  19}, { 2,  20}}}, {28, {{ 6,  15}, { 2,  16}}}}, // 10  total  346
    {{20, {{ 4,  81}, { 0,   0}}}, {30, {{ 1,  50}, { 4,  51}}}, {28, {{ 4,  22}, { 4,  23}}}, {24, {{ 3,  12}, { 8,  13}}}}, // 11  total  404
    {{24, {{ 2,  92}, { 2,  93}}}, {22, {{ 6,  36}, { 2,  37}}}, {26, {{ 4,  20}, { 6,  21}}}, {28, {{ 7,  14}, { 4,  15}}}}, // 12  total  466
    {{26, {{ 4, 107}, { 0,   0}}}, {22, {{ 8,  37}, { 1,  38}}}, {24, {{ 8,  20}, { 4,  21}}}, {22, {{12,  11}, { 4,  12}}}}, // 13  total  532
    {{30, {{ 3, 115}, { 1, 116}}}, {24, {{ 4,  40}, { 5,  41}}}, {20, {{11,  16}, { 5,  17}}}, {24, {{11,  12}, { 5,  13}}}}, // 14  total  581
    {{22, {{ 5,  87}, { 1,  88}}}, {24, {{ 5,  41}, { 5,  42}}}, {30, {{ 5,  24}, { 7,  25}}}, {24, {{11,  12}, { 7,  13}}}}, // 15  total  655
    {{24, {{ 5,  98}, { 1,  99}}}, {28, {{ 7,  45}, { 3,  46}}}, {24, {{15,  19}, { 2,  20}}}, {30, {{ 3,  15}, {13,  16}}}}, // 16  total  733
    {{28, {{ 1, 107}, { 5, 108}}}, {28, {{10,  46}, { 1,  47}}}, {28, {{ 1,  22}, {15,  23}}}, {28, {{ 2,  14}, {17,  15}}}}, // 17  total  815
    {{30, {{ 5, 120}, { 1, 121}}}, {26, {{ 9,  43}, { 4,  44}}}, {28, {{17,  22}, { 1,  23}}}, {28, {{ 2,  14}, {19,  15}}}}, // 18  total  901
    {{28, {{ 3, 113}, { 4, 114}}}, {26, {{ 3,  44}, {11,  45}}}, {26, {{17,  21}, { 4,  22}}}, {26, {{ 9,  13}, {16,  14}}}}, // 19  total  991
    {{28, {{ 3, 107}, { 5, 108}}}, {26, {{ 3,  41}, {13,  42}}}, {30, {{15,  24}, { 5,  25}}}, {28, {{15,  15}, {10,  16}}}}, // 20  total 1085
    {{28, {{ 4, 116}, { 4, 117}}}, {26, {{17,  42}, { 0,   0}}}, {28, {{17,  22}, { 6,  23}}}, {30, {{19,  16}, { 6,  17}}}}, // 21  total 1156
    {{28, {{ 2, 111}, { 7, 112}}}, {28, {{17,  46}, { 0,   0}}}, {30, {{ 7,  24}, {16,  25}}}, {24, {{34,  13}, { 0,   0}}}}, // 22  total 1258
    {{30, {{ 4, 121}, { 5, 122}}}, {28, {{ 4,  47}, {14,  48}}}, {30, {{11,  24}, {14,  25}}}, {30, {{16,  15}, {14,  16}}}}, // 23  total 1364
    {{30, {{ 6, 117}, { 4, 118}}}, {28, {{ 6,  45}, {14,  46}}}, {30, {{11,  24}, {16,  25}}}, {30, {{30,  16}, { 2,  17}}}}, // 24  total 1474
    {{26, {{ 8, 106}, { 4, 107}}}, {28, {{ 8,  47}, {13,  48}}}, {30, {{ 7,  24}, {22,  25}}}, {30, {{22,  15}, {13,  16}}}}, // 25  total 1588
    {{28, {{10, 114}, { 2, 115}}}, {28, {{19,  46}, { 4,  47}}}, {28, {{28,  22}, { 6,  23}}}, {30, {{33,  16}, { 4,  17}}}}, // 26  total 1706
    {{30, {{ 8, 122}, { 4, 123}}}, {28, {{22,  45}, { 3,  46}}}, {30, {{ 8,  23}, {26,  24}}}, {30, {{12,  15}, {28,  16}}}}, // 27  total 1828
    {{30, {{ 3, 117}, {10, 118}}}, {28, {{ 3,  45}, {23,  46}}}, {30, {{ 4,  24}, {31,  25}}}, {30, {{11,  15}, {31,  16}}}}, // 28  total 1921
    {{30, {{ 7, 116}, { 7, 117}}}, {28, {{21,  45}, { 7,  46}}}, {30, {{ 1,  23}, {37,  24}}}, {30, {{19,  15}, {26,  16}}}}, // 29  total 2051
    {{30, {{ 5, 115}, {10, 116}}}, {28, {{19,  47}, {10,  48}}}, {30, {{15,  24}, {25,  25}}}, {30, {{23,  15}, {25,  16}}}}, // 30  total 2185
    {{30, {{13, 115}, { 3, 116}}}, {28, {{ 2,  46}, {29,  47}}}, {30, {{42,  24}, { 1,  25}}}, {30, {{23,  15}, {28,  16}}}}, // 31  total 2323
    {{30, {{17, 115}, { 0,   0}}}, {28, {{10,  46}, {23,  47}}}, {30, {{10,  24}, {35,  25}}}, {30, {{19,  15}, {35,  16}}}}, // 32  total 2465
    {{30, {{17, 115}, { 1, 116}}}, {28, {{14,  46}, {21,  47}}}, {30, {{29,  24}, {19,  25}}}, {30, {{11,  15}, {46,  16}}}}, // 33  total 2611
    {{30, {{13, 115}, { 6, 116}}}, {28, {{14,  46}, {23,  47}}}, {30, {{44,  24}, { 7,  25}}}, {30, {{59,  16}, { 1,  17}}}}, // 34  total 2761
    {{30, {{12, 121}, { 7, 122}}}, {28, {{12,  47}, {26,  48}}}, {30, {{39,  24}, {14,  25}}}, {30, {{22,  15}, {41,  16}}}}, // 35  total 2876
    {{30, {{ 6, 121}, {14, 122}}}, {28, {{ 6,  47}, {34,  48}}}, {30, {{46,  24}, {10,  25}}}, {30, {{ 2,  15}, {64,  16}}}}, // 36  total 3034
    {{30, {{17, 122}, { 4, 123}}}, {28, {{29,  46}, {14,  47}}}, {30, {{49,  24}, {10,  25}}}, {30, {{24,  15}, {46,  16}}}}, // 37  total 3196
    {{30, {{ 4, 122}, {18, 123}}}, {28, {{13,  46}, {32,  47}}}, {30, {{48,  24}, {14,  25}}}, {30, {{42,  15}, {32,  16}}}}, // 38  total 3362
    {{30, {{20, 117}, { 4, 118}}}, {28, {{40,  47}, { 7,  48}}}, {30, {{43,  24}, {22,  25}}}, {30, {{10,  15}, {67,  16}}}}, // 39  total 3532
    {{30, {{19, 118}, { 6, 119}}}, {28, {{18,  47}, {31,  48}}}, {30, {{34,  24}, {34,  25}}}, {30, {{20,  15}, {61,  16}}}}, // 40  total 3706
};

} // namespace

const std::vector<Version>& versions() {
    // An immediately invoked lambda builds the whole vector once, before any caller sees it; entry
    // n - 1 holds version n.
    static const std::vector<Version> all = [] {
        std::vector<Version> v;
        v.reserve(40);
        for (int n = 1; n <= 40; ++n) {
            std::vector<EcBlocks> blocks;
            // The four cells are taken in column order L, M, Q, H, which ecBlocksFor relies on.
            for (const LevelRow& row : kBlockTable[n - 1]) {
                std::vector<Ecb> groups;
                for (const Ecb& g : row.groups)
                    if (g.count > 0) groups.push_back(g);
                blocks.emplace_back(row.ecPerBlock, std::move(groups));
            }
            v.emplace_back(n, std::move(blocks));
        }
        return v;
    }();
    return all;
}

std::vector<int> alignmentCentres(int version) {
    // Version 1 has no alignment patterns, and neither does any number below 2.
    if (version < 2) return {};
    // count includes the fixed centre at 6: it is 2 for versions 2 to 6, 3 for 7 to 13, and so on
    // up to 7 for 35 to 40.
    const int count = version / 7 + 2;
    // step is the even gap between the centres after 6. Version 32 is special-cased because the
    // formula would give 28 there. For version 7, (28 + 6 + 1) / 4 = 8, and times 2 is 16.
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> out{6};
    // Centres are placed back from the last one at side - 7, so counting i down gives ascending
    // values. Version 7 yields {6, 22, 38}, version 2 {6, 18}, and version 40 {6, 30, 58, 86, 114,
    // 142, 170}.
    for (int i = count - 2; i >= 0; --i) out.push_back(17 + 4 * version - 7 - i * step);
    return out;
}

} // namespace qr
