#pragma once
// The two CSV files of the batch tools, in GB18030 with CR LF line ends.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using CsvRow = std::pair<QString, QString>;

// A row of batch recognition: the recognised text (or the reason there is none)
// and the picture's path as the file system holds it (any bytes).
struct RecognitionRow {
    QString text;
    std::string path;
};

// A field as exported: quoted (with doubled quotes) only when it holds a comma,
// a double quote, CR or LF.
QString csvField(const QString& field);

// A path in a CSV file: the GB18030 form of a UTF-8 path; a path that is not
// UTF-8 keeps its bytes, so the name reads as the file system spells it.
std::string csvPathBytes(const std::string& fsPath);

// "识别内容,文件路径" and one line per row (text, path), as GB18030 bytes.
std::string recognitionCsv(const std::vector<RecognitionRow>& rows);
// The same for rows whose paths are UTF-8 texts.
std::string recognitionCsv(const std::vector<CsvRow>& rows);

// The template: "文件名,生成内容" and two example rows, as GB18030 bytes.
std::string templateCsv();

class Dialogs;
// Asks for a name in the save dialog (starting on the desktop) and writes bytes
// to that name + ".csv", always appended; "请输入文件名" when none is given,
// "保存失败：" + path + the reason when the write fails.
void exportCsvFile(Dialogs& dialogs, const std::string& bytes);

enum class CsvEncoding { Detect, Utf8, Gb18030 };

// The most bytes of a field an import keeps. A longer field cannot fit any
// symbol (even as GB18030 converted from UTF-8 it is over the encoder's
// qr::kMaxContentBytes), so the rest of it is passed over, never held, and the
// encoder refuses the row as too long; a line of any length costs no more.
inline constexpr std::size_t kMaxFieldBytes = 16 * 1024;

struct ImportOptions {
    bool header = true; // the first line is a header and is skipped
    CsvEncoding encoding = CsvEncoding::Detect;
};

// Rows (file name, content) of an import, read one at a time from bytes in
// memory or from a file (mapped, never held whole). Lines with fewer than two
// fields are skipped; further fields are ignored (and not held); a field keeps
// at most kMaxFieldBytes; quoted fields may hold
// commas, quotes and line breaks. A field whose opening quote is never closed
// ends at the end of its line, and the lines after it are read as usual.
// Detected, a file that is valid UTF-8 and not plain ASCII (with or without a
// byte-order mark) is read as UTF-8, any other as GB18030.
class CsvImport {
public:
    explicit CsvImport(std::string bytes, ImportOptions options = {});
    // Nothing (with the errno in *error) when the file cannot be opened, is not
    // a regular file, or is larger than maxBytes.
    static std::unique_ptr<CsvImport> open(const std::string& fsPath, ImportOptions options, std::size_t maxBytes,
                                           int* error = nullptr);
    ~CsvImport();
    CsvImport(const CsvImport&) = delete;
    CsvImport& operator=(const CsvImport&) = delete;

    std::optional<CsvRow> next();
    // Lines read with a field whose quote was never closed, so far.
    int unclosedQuotes() const { return unclosed_; }
    // False when the bytes are not valid UTF-8 (known unless GB18030 was chosen).
    bool validUtf8() const { return validUtf8_; }

private:
    CsvImport(const char* data, std::size_t size, ImportOptions options, void* mapping);
    void start();
    // The fields of the next record; false at the end.
    bool nextRecord(std::vector<std::string>& fields);
    QString decode(std::string_view field) const;
    void releaseBehind(std::size_t position);

    std::string owned_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;
    std::size_t released_ = 0;
    std::size_t pos_ = 0;
    ImportOptions options_;
    bool utf8_ = false;
    bool validUtf8_ = true;
    bool headerSkipped_ = false;
    int unclosed_ = 0;
};

// Every row of an import in memory, and the count of unclosed quotes.
std::vector<CsvRow> parseImport(const std::string& bytes, ImportOptions options = {}, int* unclosedQuotes = nullptr);
