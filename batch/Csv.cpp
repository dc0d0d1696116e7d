#include "Csv.h"

#include "Dialogs.h"
#include "Files.h"
#include "Text.h"

#include <QStringList>

QString csvField(const QString& field) {
    if (!field.contains(',') && !field.contains('"') && !field.contains('\r') && !field.contains('\n')) return field;
    QString quoted = field;
    quoted.replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

std::string recognitionCsv(const std::vector<CsvRow>& rows) {
    QString text = QStringLiteral("识别内容,文件路径\r\n");
    for (const CsvRow& r : rows) text += csvField(r.first) + "," + csvField(r.second) + "\r\n";
    return text::toGb(text);
}

void exportCsvFile(Dialogs& dialogs, const std::string& bytes) {
    const QString name = dialogs.saveFile(desktopFolder());
    if (name.isEmpty()) {
        dialogs.information(QStringLiteral("请输入文件名"));
        return;
    }
    const QString target = name + ".csv";
    if (!files::writeFileAtomic(target.toStdString(), bytes)) dialogs.information(QStringLiteral("保存失败：") + target);
}

std::string templateCsv() {
    return text::toGb(QStringLiteral("文件名,生成内容\r\n"
                                     "示例一,https://www.example.com/\r\n"
                                     "示例二,https://www.example.org/product?id=1001\r\n"));
}

namespace {

QString decode(const std::string& bytes) {
    std::string_view view(bytes);
    const bool bom = view.substr(0, 3) == "\xEF\xBB\xBF";
    bool ascii = true;
    for (char c : view)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii && text::isValidUtf8(view)) {
        if (bom) view.remove_prefix(3);
        return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
    }
    return text::fromGb(view);
}

} // namespace

std::vector<CsvRow> parseImport(const std::string& bytes) {
    const QString text = decode(bytes);
    std::vector<CsvRow> rows;
    QStringList fields;
    QString field;
    bool quoted = false, fieldStarted = false, header = true;
    auto endRecord = [&] {
        fields << field;
        if (header)
            header = false;
        else if (fields.size() >= 2)
            rows.emplace_back(fields[0], fields[1]);
        fields.clear();
        field.clear();
        fieldStarted = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == '\n') {
            endRecord();
        } else if (c == '\r' && (i + 1 == n || text[i + 1] == '\n')) {
            // the CR of a CR LF line end
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !fields.isEmpty() || !field.isEmpty()) endRecord();
    return rows;
}
