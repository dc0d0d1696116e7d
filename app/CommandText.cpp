/*
 * Low-level output helpers: writeAll and printLine write UTF-8 bytes to a C stream, and
 * escapeField makes a text fit in one field of a tab-separated row.
 */
#include "CommandText.h"

#include <QByteArray>

namespace cli {

bool writeAll(std::FILE* stream, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

void printLine(std::FILE* stream, const QString& line) {
    QByteArray bytes = line.toUtf8();
    bytes.replace(QByteArray(1, '\0'), QByteArrayLiteral("\\0"));
    bytes += '\n';
    writeAll(stream, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    std::fflush(stream);
}

QString escapeField(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        // The backslash itself is escaped so the output reads back unambiguously: "a", a real TAB,
        // "b" becomes a, backslash, t, b.
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace cli
