#include "SymbolText.h"

#include "Gb18030.h"
#include "Utf8.h"
#include "Version.h"

#include <ZXing/Result.h>

#include <algorithm>
#include <array>

namespace decoder {

namespace {

bool isAsciiLetter(uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Reads bits from the front of a byte string, most significant first.
class BitReader {
public:
    explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    size_t left() const { return bytes_.size() * 8 - pos_; }
    // Nothing past the end.
    std::optional<int> read(size_t n) {
        if (n > left()) return std::nullopt;
        int v = 0;
        for (size_t i = 0; i < n; ++i, ++pos_) v = (v << 1) | ((bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
        return v;
    }
    bool skip(size_t n) {
        if (n > left()) return false;
        pos_ += n;
        return true;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

} // namespace

// Half-width katakana in Shift_JIS (single bytes A1..DF) with a voicing mark
// (DE, DF) after a kana that takes one, as in "ﾃﾞｻﾞｲﾝ": pairs of such bytes
// are valid GB2312 codes too, but a Chinese text has its bytes spread over
// A1..FE and seldom has a DE or DF in such a place.
bool halfWidthKatakana(std::string_view bytes) {
    bool voiced = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c < 0x80) continue;
        if (c < 0xA1 || c > 0xDF) return false;
        const auto before = i ? static_cast<uint8_t>(bytes[i - 1]) : 0;
        if ((c == 0xDE || c == 0xDF) && (before == 0xB3 || (before >= 0xB6 && before <= 0xC4) || (before >= 0xCA && before <= 0xCE)))
            voiced = true;
    }
    return voiced;
}

bool readsAsChinese(std::string_view bytes) {
    if (halfWidthKatakana(bytes)) return false;
    // GB2312 in GB18030's two-byte codes (GB/T 2312, rows 1-9 symbols, 16-55
    // level 1, 56-87 level 2): lead 0xA1 + row - 1, trail 0xA1..0xFE.
    int levelOne = 0, levelTwo = 0, punctuation = 0, other = 0, inWords = 0;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            if (c == 0x7F) return false;
            ++i;
            continue;
        }
        if (c == 0x80 || c == 0xFF || i + 1 >= bytes.size()) return false;
        const auto t = static_cast<uint8_t>(bytes[i + 1]);
        size_t len = 2;
        if (t >= 0x30 && t <= 0x39) { // four bytes: 81-FE 30-39 81-FE 30-39
            if (i + 3 >= bytes.size()) return false;
            const auto t2 = static_cast<uint8_t>(bytes[i + 2]), t3 = static_cast<uint8_t>(bytes[i + 3]);
            if (t2 < 0x81 || t2 == 0xFF || t3 < 0x30 || t3 > 0x39) return false;
            len = 4;
            ++other;
        } else {
            if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
            const bool gb2312Trail = t >= 0xA1;
            if (gb2312Trail && c >= 0xB0 && c <= 0xD7 && !(c == 0xD7 && t >= 0xFA))
                ++levelOne;
            else if (gb2312Trail && c >= 0xD8 && c <= 0xF7)
                ++levelTwo;
            else if (gb2312Trail && (c == 0xA1 || c == 0xA3))
                ++punctuation;
            else
                ++other;
        }
        const bool letterBefore = i > 0 && isAsciiLetter(static_cast<uint8_t>(bytes[i - 1]));
        const bool letterAfter = i + len < bytes.size() && isAsciiLetter(static_cast<uint8_t>(bytes[i + len]));
        inWords += letterBefore && letterAfter;
        i += len;
    }
    const int common = levelOne + punctuation, all = levelOne + levelTwo + punctuation + other;
    if (all == 0 || common == 0 || common < levelTwo) return false;
    if (5 * (common + levelTwo) < 4 * all) return false;
    return inWords < all;
}

std::optional<std::string> unmarkedText(std::string_view bytes) {
    if (utf8::isValid(bytes)) return std::string(bytes);
    if (!readsAsChinese(bytes)) return std::nullopt;
    return gb18030::toUtf8(bytes);
}

std::optional<bool> hasKanjiOrHanzi(const std::vector<uint8_t>& data, int version) {
    if (version < 1 || version > 40) return std::nullopt;
    const size_t band = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    // Character count widths (ISO/IEC 18004, table 3; hanzi: GB/T 18284).
    static constexpr std::array<size_t, 3> kNumeric{10, 12, 14}, kAlphanumeric{9, 11, 13}, kByte{8, 16, 16},
        kKanji{8, 10, 12};
    BitReader bits(data);
    bool found = false;
    while (bits.left() >= 4) {
        const int mode = *bits.read(4);
        std::optional<int> count;
        switch (mode) {
        case 0: return found; // terminator
        case 1:
            if (!(count = bits.read(kNumeric[band]))) return std::nullopt;
            if (!bits.skip(size_t(*count / 3) * 10 + (*count % 3 == 2 ? 7 : *count % 3 == 1 ? 4 : 0))) return std::nullopt;
            break;
        case 2:
            if (!(count = bits.read(kAlphanumeric[band]))) return std::nullopt;
            if (!bits.skip(size_t(*count / 2) * 11 + size_t(*count % 2) * 6)) return std::nullopt;
            break;
        case 3: // structured append
            if (!bits.skip(16)) return std::nullopt;
            break;
        case 4:
            if (!(count = bits.read(kByte[band])) || !bits.skip(size_t(*count) * 8)) return std::nullopt;
            break;
        case 5: break; // FNC1 in the first position
        case 7: {      // ECI: 1, 2 or 3 bytes by the first bits
            const std::optional<int> first = bits.read(8);
            if (!first) return std::nullopt;
            const size_t more = (*first & 0x80) == 0 ? 0 : (*first & 0xC0) == 0x80 ? 8 : (*first & 0xE0) == 0xC0 ? 16 : 99;
            if (more == 99 || !bits.skip(more)) return std::nullopt;
            break;
        }
        case 8:
            if (!(count = bits.read(kKanji[band])) || !bits.skip(size_t(*count) * 13)) return std::nullopt;
            found = true;
            break;
        case 9: // FNC1 in the second position, with its application indicator
            if (!bits.skip(8)) return std::nullopt;
            break;
        case 13: // hanzi: subset, count, 13 bits a character
            if (!bits.skip(4) || !(count = bits.read(kKanji[band])) || !bits.skip(size_t(*count) * 13)) return std::nullopt;
            found = true;
            break;
        default: return std::nullopt;
        }
    }
    return found;
}

std::string zxingText(const ZXing::Result& result) {
    if (result.hasECI()) return result.text();
    // Valid UTF-8 is taken as UTF-8 whatever the segments' modes: some
    // generators (segno among them) put the UTF-8 bytes of Chinese text into
    // kanji segments when the byte pairs happen to be Shift_JIS codes.
    const ZXing::ByteArray& bytes = result.bytes();
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (utf8::isValid(view)) return std::string(view);
    // ZXing-C++ 1.4 hands out the corrected data codewords only through a
    // deprecated call; their count and the level give the version, which the
    // segments' count fields need.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const ZXing::ByteArray& data = result.rawBytes();
#pragma GCC diagnostic pop
    const std::string level = result.ecLevel();
    const auto& levels = qr::ecLevels();
    const auto named = std::find_if(levels.begin(), levels.end(), [&](const qr::EcLevel& l) { return l.name() == level; });
    int version = 0;
    if (named != levels.end())
        for (const qr::Version& v : qr::versions())
            if (static_cast<size_t>(v.totalCodewords() - v.ecBlocksFor(*named).totalEc()) == data.size()) version = v.number();
    const std::optional<bool> kanji = hasKanjiOrHanzi(data, version);
    if (!kanji || *kanji) return result.text();
    if (std::optional<std::string> text = unmarkedText(view)) return std::move(*text);
    // ZXing-C++ 1.4 guesses Shift_JIS for two half-width katakana (as two
    // Latin-1 capitals with accents, "AÇÃO", are) but then drops the text from
    // the first of them on. A guess shorter than a Shift_JIS reading of the
    // bytes is such a loss: the bytes are then read as Latin-1, the standard's
    // default.
    std::string guess = result.text();
    size_t characters = 0, shiftJis = 0;
    for (unsigned char c : guess) characters += (c & 0xC0) != 0x80;
    for (size_t i = 0; i < view.size(); ++i, ++shiftJis) {
        const auto c = static_cast<uint8_t>(view[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
    }
    if (characters >= std::min(shiftJis, view.size())) return guess;
    std::string latin1;
    for (unsigned char c : view) {
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else {
            latin1 += static_cast<char>(0xC0 | (c >> 6));
            latin1 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return latin1;
}

} // namespace decoder
