#include "Text.h"

#include <cerrno>
#include <iconv.h>

namespace text {
namespace {

// Runs iconv over the whole input. With `strict`, the first invalid sequence
// fails the conversion; otherwise one byte is skipped and `replacement` (already
// in the target character set) is written in its place.
std::optional<std::string> convert(const char* to, const char* from, std::string_view in, bool strict,
                                   std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    bool failed = false;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (strict) {
            failed = true;
            break;
        } else {
            // EILSEQ or EINVAL (a sequence cut off at the end): skip one byte.
            ++src;
            --srcLeft;
            out.resize(std::max(out.size(), used + replacement.size() + 16));
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    if (failed) return std::nullopt;
    out.resize(used);
    return out;
}

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kGbReplacement = "\x84\x31\xA4\x37"; // U+FFFD in GB18030

} // namespace

std::optional<std::string> gbToUtf8Strict(std::string_view gb) {
    return convert("UTF-8", "GB18030", gb, true, {});
}

std::optional<std::string> utf8ToGbStrict(std::string_view utf8) {
    return convert("GB18030", "UTF-8", utf8, true, {});
}

std::string gbToUtf8(std::string_view gb) {
    return convert("UTF-8", "GB18030", gb, false, kUtf8Replacement).value_or(std::string());
}

std::string utf8ToGb(std::string_view utf8) {
    return convert("GB18030", "UTF-8", utf8, false, kGbReplacement).value_or(std::string());
}

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

QString fromGb(std::string_view gb) {
    const std::string u = gbToUtf8(gb);
    return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

std::string toGb(const QString& s) {
    const QByteArray u = s.toUtf8();
    return utf8ToGb(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

} // namespace text
