#pragma once
// The two CSV files of the batch tools, in GB18030 with CR LF line ends.

#include <QString>
#include <string>
#include <utility>
#include <vector>

using CsvRow = std::pair<QString, QString>;

// A field as exported: quoted (with doubled quotes) only when it holds a comma,
// a double quote, CR or LF.
QString csvField(const QString& field);

// "识别内容,文件路径" and one line per row (text, path), as GB18030 bytes.
std::string recognitionCsv(const std::vector<CsvRow>& rows);

// The template: "文件名,生成内容" and two example rows, as GB18030 bytes.
std::string templateCsv();

class Dialogs;
// Asks for a name in the save dialog (starting on the desktop) and writes bytes
// to that name + ".csv", always appended; "请输入文件名" when none is given,
// "保存失败：" + path when the write fails.
void exportCsvFile(Dialogs& dialogs, const std::string& bytes);

// Rows (file name, content) of an import. The first line is a header and is
// skipped; lines with fewer than two fields are skipped; further fields are
// ignored; quoted fields may hold commas, quotes and line breaks. A file that is
// valid UTF-8 and not plain ASCII (with or without a byte-order mark) is read
// as UTF-8, any other as GB18030.
std::vector<CsvRow> parseImport(const std::string& bytes);
