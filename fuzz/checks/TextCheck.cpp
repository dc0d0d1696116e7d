#include "FuzzChecks.h"

#include "Gb18030.h"
#include "Text.h"

#include <QList>
#include <QString>

namespace fuzzcheck {
namespace {

std::string hex(std::string_view s) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s.substr(0, 64)) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    if (s.size() > 64) out += "...";
    return out;
}

bool allHaveCodes(std::string_view utf8) {
    const QString q = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const uint c : q.toUcs4())
        if (gb18030::lacksCode(c)) return false;
    return true;
}

} // namespace

std::string text(std::string_view data) {
    // Lossless forms: any bytes in, valid text of the other set out.
    const std::string utf8 = text::gbToUtf8(data);
    if (!text::isValidUtf8(utf8)) return "gbToUtf8 gave invalid UTF-8 for " + hex(data);
    const std::string gb = text::utf8ToGb(data);
    if (!text::gbToUtf8Strict(gb)) return "utf8ToGb gave invalid GB18030 for " + hex(data);

    // Strict GB18030 -> UTF-8: what it takes comes back byte for byte, and the
    // lossless form agrees with it.
    if (const auto u = text::gbToUtf8Strict(data)) {
        if (!text::isValidUtf8(*u)) return "gbToUtf8Strict gave invalid UTF-8 for " + hex(data);
        if (*u != utf8) return "gbToUtf8 and gbToUtf8Strict differ on valid GB18030 " + hex(data);
        const auto back = text::utf8ToGbStrict(*u);
        if (!back) return "the UTF-8 of valid GB18030 does not convert back: " + hex(data);
        if (*back != data) return "GB18030 -> UTF-8 -> GB18030 changes " + hex(data) + "into " + hex(*back);
        if (text::toGb(text::fromGb(data)) != data) return "toGb(fromGb()) changes " + hex(data);
    }

    // Strict UTF-8 -> GB18030: accepts exactly valid UTF-8 whose characters
    // all have a code, and round-trips it.
    const auto g = text::utf8ToGbStrict(data);
    if (g.has_value() != (text::isValidUtf8(data) && allHaveCodes(data)))
        return std::string("utf8ToGbStrict ") + (g ? "accepts" : "refuses") + " what isValidUtf8 " +
               (g ? "refuses: " : "accepts: ") + hex(data);
    if (g) {
        if (*g != gb) return "utf8ToGb and utf8ToGbStrict differ on valid UTF-8 " + hex(data);
        const auto back = text::gbToUtf8Strict(*g);
        if (!back || *back != data) return "UTF-8 -> GB18030 -> UTF-8 changes " + hex(data);
        const QString q = QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size()));
        if (text::fromGb(text::toGb(q)) != q) return "fromGb(toGb()) changes the text of " + hex(data);
    }
    return {};
}

} // namespace fuzzcheck
