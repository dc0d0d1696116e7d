/*
 * Thin wrappers over the gb18030 and utf8 modules, plus conversions to and from QString.
 * fromArgument and argumentBytes form a pair: each byte that is not valid UTF-8 becomes the lone
 * surrogate U+DC00 + b and turns back into that same byte, so an argument makes the round trip
 * unchanged.
 */
#include "Text.h"

#include "Gb18030.h"
#include "Utf8.h"

#include <QStringDecoder>

namespace text {

std::optional<std::string> gbToUtf8Strict(std::string_view gb) { return gb18030::toUtf8(gb); }
std::optional<std::string> utf8ToGbStrict(std::string_view utf8) { return gb18030::fromUtf8(utf8); }
std::string gbToUtf8(std::string_view gb) { return gb18030::toUtf8Lossy(gb); }
std::string utf8ToGb(std::string_view utf8) { return gb18030::fromUtf8Lossy(utf8); }

bool isValidUtf8(std::string_view bytes) { return utf8::isValid(bytes); }

QString fromUtf8(std::string_view utf8) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

namespace {

// The length of the UTF-8 sequence at bytes[i], 0 when none starts there.
size_t sequenceAt(std::string_view bytes, size_t i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > bytes.size()) return 0;
    return isValidUtf8(bytes.substr(i, len)) ? len : 0;
}

} // namespace

QString fromArgument(std::string_view bytes) {
    // The common case of a wholly valid argument is converted in one piece.
    if (isValidUtf8(bytes)) return fromUtf8(bytes);
    QString out;
    size_t i = 0, run = 0; // bytes[run, i) is valid UTF-8 not yet converted
    while (i < bytes.size()) {
        if (const size_t len = sequenceAt(bytes, i)) {
            i += len;
            continue;
        }
        // The valid run before the bad byte is converted first, which keeps the output in order.
        out += fromUtf8(bytes.substr(run, i - run));
        // ASCII bytes are always valid, so only bytes 0x80–0xFF reach this point. Example: 0xFF
        // becomes U+DCFF.
        out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
        run = ++i;
    }
    return out + fromUtf8(bytes.substr(run));
}

std::string argumentBytes(const QString& argument) {
    std::string out;
    qsizetype run = 0; // argument[run, i) is text not yet converted
    auto flush = [&](qsizetype end) {
        const QByteArray utf8 = argument.mid(run, end - run).toUtf8();
        out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    };
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const char16_t c = argument[i].unicode();
        // A low surrogate right after a high one is half of a real pair and is kept as text. Only
        // lone ones in U+DC80–U+DCFF are escapes; for example, U+DCE9 gives back byte 0xE9.
        const bool escaped = c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && argument[i - 1].isHighSurrogate());
        if (!escaped) continue;
        flush(i);
        out += static_cast<char>(c - 0xDC00);
        run = i + 1;
    }
    // Converts the text that follows the last escape.
    flush(argument.size());
    return out;
}

QString fromGb(std::string_view gb) { return fromUtf8(gbToUtf8(gb)); }

// Goes through UTF-8 because the GB18030 converter takes UTF-8.
std::string toGb(const QString& s) {
    const QByteArray u = s.toUtf8();
    return utf8ToGb(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

} // namespace text
