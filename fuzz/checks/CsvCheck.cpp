#include "ByteReader.h"
#include "FuzzChecks.h"

#include "Csv.h"
#include "Text.h"

#include <QStringList>

namespace fuzzcheck {
namespace {

std::string show(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c != '"' && c != '\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return QString(QChar('"') + out + QChar('"')).toStdString();
}

std::string showRows(const std::vector<CsvRow>& rows) {
    std::string out = std::to_string(rows.size()) + " rows:";
    for (const CsvRow& r : rows) out += " (" + show(r.first) + ", " + show(r.second) + ")";
    return out;
}

// The fuzz bytes as rows of two fields: U+001E ends a row, U+001F ends a field;
// a row of one field gets an empty second one, fields past the second are kept
// as further columns (which the import ignores).
std::vector<QStringList> rowsFrom(std::string_view bytes) {
    const QString all = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::vector<QStringList> rows;
    for (const QString& line : all.split(QChar(0x1E))) {
        QStringList fields = line.split(QChar(0x1F));
        if (fields.size() < 2) fields << QString();
        rows.push_back(fields);
    }
    return rows;
}

} // namespace

std::string csv(std::string_view data) {
    ByteReader in(data);
    const uint8_t mode = in.byte();
    const std::string_view rest = in.rest();

    // Any bytes at all.
    (void)parseImport(std::string(data));
    if (mode < 0x80) return {};

    const std::vector<QStringList> rows = rowsFrom(rest);
    std::vector<CsvRow> expected;
    for (const QStringList& r : rows) {
        // A field over the import's bound comes back cut (Csv.h): no round trip.
        if (text::toGb(r[0]).size() >= kMaxFieldBytes / 4 || text::toGb(r[1]).size() >= kMaxFieldBytes / 4) return {};
        expected.emplace_back(r[0], r[1]);
    }

    std::string file;
    const char* form;
    if ((mode & 1) == 0) {
        // The recognition export: GB18030, CR LF, two columns.
        form = "recognitionCsv (GB18030)";
        file = recognitionCsv(expected);
    } else {
        // A file saved by a spreadsheet in UTF-8: the template's header, every
        // field through csvField, LF or CR LF, a last line end or none.
        const bool bom = mode & 2, crlf = mode & 4, lastEnd = mode & 8;
        form = bom ? "UTF-8 with BOM" : "UTF-8";
        const QString eol = crlf ? "\r\n" : "\n";
        QString text = QStringLiteral("文件名,生成内容");
        for (const QStringList& r : rows) {
            QStringList quoted;
            for (const QString& f : r) quoted << csvField(f);
            text += eol + quoted.join(',');
        }
        if (lastEnd) text += eol;
        const QByteArray u = text.toUtf8();
        file = std::string(bom ? "\xEF\xBB\xBF" : "") + std::string(u.constData(), static_cast<size_t>(u.size()));
    }
    const std::vector<CsvRow> got = parseImport(file);
    if (got != expected) return std::string(form) + ": wrote " + showRows(expected) + ", read " + showRows(got);
    return {};
}

} // namespace fuzzcheck
