#include "Gb18030.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <utility>

namespace gb18030 {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kGbReplacement = "\x84\x31\xA4\x37"; // U+FFFD in GB18030

// GB18030-2022 gave 18 two-byte codes the standard characters that 2005 had
// in four-byte codes, and moved the private-use characters those two-byte
// codes stood for to the freed four-byte codes. The system's iconv knows the
// first half of that exchange and not the second, so without this table those
// private-use characters could not be written at all and the freed codes
// could not be read.
struct MovedCode {
    std::string_view utf8;
    std::string_view gb;
};
constexpr std::array<MovedCode, 18> kMovedCodes{{
    {"\xEE\x9E\x8D", "\x84\x31\x82\x36"}, // U+E78D
    {"\xEE\x9E\x8E", "\x84\x31\x82\x38"}, // U+E78E
    {"\xEE\x9E\x8F", "\x84\x31\x82\x37"}, // U+E78F
    {"\xEE\x9E\x90", "\x84\x31\x82\x39"}, // U+E790
    {"\xEE\x9E\x91", "\x84\x31\x83\x30"}, // U+E791
    {"\xEE\x9E\x92", "\x84\x31\x83\x31"}, // U+E792
    {"\xEE\x9E\x93", "\x84\x31\x83\x32"}, // U+E793
    {"\xEE\x9E\x94", "\x84\x31\x83\x33"}, // U+E794
    {"\xEE\x9E\x95", "\x84\x31\x83\x34"}, // U+E795
    {"\xEE\x9E\x96", "\x84\x31\x83\x35"}, // U+E796
    {"\xEE\xA0\x9E", "\x82\x35\x90\x37"}, // U+E81E
    {"\xEE\xA0\xA6", "\x82\x35\x90\x38"}, // U+E826
    {"\xEE\xA0\xAB", "\x82\x35\x90\x39"}, // U+E82B
    {"\xEE\xA0\xAC", "\x82\x35\x91\x30"}, // U+E82C
    {"\xEE\xA0\xB2", "\x82\x35\x91\x31"}, // U+E832
    {"\xEE\xA1\x83", "\x82\x35\x91\x32"}, // U+E843
    {"\xEE\xA1\x94", "\x82\x35\x91\x33"}, // U+E854
    {"\xEE\xA1\xA4", "\x82\x35\x91\x34"}, // U+E864
}};

// The form of a moved character that starts `in`, in the other set, with the
// length it takes in `in`.
using MovedLookup = std::optional<std::pair<std::string_view, size_t>> (*)(std::string_view in);

std::optional<std::pair<std::string_view, size_t>> movedFromUtf8(std::string_view in) {
    for (const MovedCode& m : kMovedCodes)
        if (in.starts_with(m.utf8)) return std::pair{m.gb, m.utf8.size()};
    return std::nullopt;
}

std::optional<std::pair<std::string_view, size_t>> movedToUtf8(std::string_view in) {
    for (const MovedCode& m : kMovedCodes)
        if (in.starts_with(m.gb)) return std::pair{m.utf8, m.gb.size()};
    return std::nullopt;
}

// One conversion descriptor per thread and direction, opened at first use.
class Converter {
public:
    Converter(const char* to, const char* from, MovedLookup moved) : cd_(iconv_open(to, from)), moved_(moved) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input. Without a replacement, the first invalid
    // sequence fails the conversion; with one, each byte of it is replaced.
    std::optional<std::string> run(std::string_view in, std::optional<std::string_view> replacement) {
        if (!ok()) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(in.size() * 2 + 16, '\0');
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size(), used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            std::string_view put;
            if (const auto moved = moved_(std::string_view(src, srcLeft))) {
                put = moved->first;
                src += moved->second;
                srcLeft -= moved->second;
            } else {
                if (!replacement) return std::nullopt;
                put = *replacement;
                ++src;
                --srcLeft;
            }
            if (out.size() < used + put.size() + 16) out.resize(used + put.size() + 16 + out.size());
            out.replace(used, put.size(), put);
            used += put.size();
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
    MovedLookup moved_;
};

Converter& toUtf8Converter() {
    thread_local Converter c("UTF-8", "GB18030", movedToUtf8);
    return c;
}

Converter& fromUtf8Converter() {
    thread_local Converter c("GB18030", "UTF-8", movedFromUtf8);
    return c;
}

} // namespace

std::optional<std::string> toUtf8(std::string_view gb) { return toUtf8Converter().run(gb, std::nullopt); }

std::optional<std::string> fromUtf8(std::string_view utf8) { return fromUtf8Converter().run(utf8, std::nullopt); }

std::string toUtf8Lossy(std::string_view gb) { return toUtf8Converter().run(gb, kUtf8Replacement).value_or(""); }

std::string fromUtf8Lossy(std::string_view utf8) {
    return fromUtf8Converter().run(utf8, kGbReplacement).value_or("");
}

bool lacksCode(char32_t c) {
    // Private-use characters whose two-byte codes went to standard characters
    // that already had four-byte codes of their own.
    constexpr std::array<char32_t, 6> kNoCode{0xE816, 0xE817, 0xE818, 0xE831, 0xE83B, 0xE855};
    return std::find(kNoCode.begin(), kNoCode.end(), c) != kNoCode.end();
}

} // namespace gb18030
