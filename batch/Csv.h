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
    bool failed = false; // the text is the recognition's message: no symbol was read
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

// "源文件,生成文件" and one line per (source, written) pair of file-system
// paths, as GB18030 bytes (paths as csvPathBytes makes them).
std::string mappingCsv(const std::vector<std::pair<std::string, std::string>>& rows);

// The template: "文件名,生成内容" and two example rows, as GB18030 bytes.
std::string templateCsv();

class Dialogs;
// Asks for a name in the save dialog (starting on the desktop, filter "CSV 文件
// (*.csv)" then "所有文件 (*)") and writes bytes to csvTarget(name);
// "请输入文件名" when none is given, "保存失败：" + path + the reason when the
// write fails. Returns the file written, "" when none.
QString exportCsvFile(Dialogs& dialogs, const std::string& bytes);
// The name with ".csv" appended unless it ends in ".csv" already (any case).
QString csvTarget(const QString& name);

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
// Detected, a file that starts with a UTF-16 byte-order mark (LE or BE) is
// read as UTF-16, a file that is valid UTF-8 and not plain ASCII (with or
// without a byte-order mark) as UTF-8, any other as GB18030.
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
    // The third field of the row last returned by next() (its 标注); "" when it has none.
    const QString& third() const { return third_; }
    // The line (1 and up) on which the row last returned by next() starts.
    int line() const { return recordLine_; }
    // Lines read with a field whose quote was never closed, so far.
    int unclosedQuotes() const { return unclosed_; }
    // False when the bytes are not valid UTF-8 (known unless GB18030 was chosen).
    bool validUtf8() const { return validUtf8_; }
    // Lines that hold bytes the encoding read does not know (counted at the start).
    int undecodableLines() const { return undecodable_; }
    // Lines skipped for holding fewer than two fields (blank lines not counted), so far.
    int shortLines() const { return shortCount_; }
    // The first kNamedLines of each, by line number (1 and up).
    static constexpr std::size_t kNamedLines = 100;
    const std::vector<int>& unclosedQuoteLines() const { return unclosedLines_; }
    const std::vector<int>& shortLineNumbers() const { return shortLines_; }

private:
    CsvImport(const char* data, std::size_t size, ImportOptions options, void* mapping);
    void start();
    // The fields of the next record; false at the end.
    bool nextRecord(std::vector<std::string>& fields);
    QString decode(std::string_view field) const;
    void releaseBehind(std::size_t position);
    // UTF-16 with a byte-order mark becomes UTF-8 in memory; false when there is none.
    bool convertUtf16();
    void countUndecodable(std::size_t from);
    // The line of a position; positions asked for never go back.
    int lineOf(std::size_t position);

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
    int undecodable_ = 0;
    int shortCount_ = 0;
    std::vector<int> unclosedLines_, shortLines_;
    std::size_t linePos_ = 0; // lineOf's last position and its line
    int lineAt_ = 1;
    int recordLine_ = 0;
    QString third_;
};

// "第 3、8 行" for the first line numbers of `count` lines ("第 3、8 行等" when
// there are more than shown); in English "lines 3, 8" ("lines 3, 8, ...").
QString lineNumbers(const std::vector<int>& lines, int count, std::size_t shown = 10);

// What an import has to say about its lines, one sentence each: unclosed
// quotes, lines with fewer than two fields, bytes the encoding does not know.
QStringList importNotes(const CsvImport& import);

// Every row of an import in memory, and the count of unclosed quotes.
std::vector<CsvRow> parseImport(const std::string& bytes, ImportOptions options = {}, int* unclosedQuotes = nullptr);
