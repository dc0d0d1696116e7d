#include "Gb18030.h"

#include <cerrno>
#include <iconv.h>

namespace gb18030 {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kGbReplacement = "\x84\x31\xA4\x37"; // U+FFFD in GB18030

// One conversion descriptor per thread and direction, opened at first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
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
            if (!replacement) return std::nullopt;
            ++src;
            --srcLeft;
            if (out.size() < used + replacement->size() + 16) out.resize(used + replacement->size() + 16 + out.size());
            out.replace(used, replacement->size(), *replacement);
            used += replacement->size();
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

Converter& toUtf8Converter() {
    thread_local Converter c("UTF-8", "GB18030");
    return c;
}

Converter& fromUtf8Converter() {
    thread_local Converter c("GB18030", "UTF-8");
    return c;
}

} // namespace

std::optional<std::string> toUtf8(std::string_view gb) { return toUtf8Converter().run(gb, std::nullopt); }

std::optional<std::string> fromUtf8(std::string_view utf8) { return fromUtf8Converter().run(utf8, std::nullopt); }

std::string toUtf8Lossy(std::string_view gb) { return toUtf8Converter().run(gb, kUtf8Replacement).value_or(""); }

std::string fromUtf8Lossy(std::string_view utf8) {
    return fromUtf8Converter().run(utf8, kGbReplacement).value_or("");
}

} // namespace gb18030
