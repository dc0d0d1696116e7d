#include "Csv.h"

#include "Dialogs.h"
#include "Files.h"
#include "Text.h"

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct CsvText {
    Q_DECLARE_TR_FUNCTIONS(CsvText)
};

} // namespace

QString csvField(const QString& field) {
    if (!field.contains(',') && !field.contains('"') && !field.contains('\r') && !field.contains('\n')) return field;
    QString quoted = field;
    quoted.replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

std::string csvPathBytes(const std::string& fsPath) {
    return text::isValidUtf8(fsPath) ? text::utf8ToGb(fsPath) : fsPath;
}

namespace {

// The bytes of a field as exported: quoted only when it holds a comma, a
// double quote, CR or LF.
std::string csvFieldBytes(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string recognitionCsv(const std::vector<RecognitionRow>& rows) {
    std::string out = text::toGb(QStringLiteral("识别内容,文件路径\r\n"));
    for (const RecognitionRow& r : rows)
        out += csvFieldBytes(text::toGb(r.text)) + "," + csvFieldBytes(csvPathBytes(r.path)) + "\r\n";
    return out;
}

std::string mappingCsv(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string out = text::toGb(QStringLiteral("源文件,生成文件\r\n"));
    for (const auto& [source, written] : rows)
        out += csvFieldBytes(csvPathBytes(source)) + "," + csvFieldBytes(csvPathBytes(written)) + "\r\n";
    return out;
}

std::string recognitionCsv(const std::vector<CsvRow>& rows) {
    std::vector<RecognitionRow> converted;
    for (const CsvRow& r : rows) converted.push_back({r.first, r.second.toStdString()});
    return recognitionCsv(converted);
}

QString exportCsvFile(Dialogs& dialogs, const std::string& bytes) {
    const QString name = dialogs.saveFile(desktopFolder(), csvFilter());
    if (name.isEmpty()) {
        dialogs.information(CsvText::tr("请输入文件名"));
        return {};
    }
    const QString target = csvTarget(name);
    const files::WriteStatus status = files::writeFileAtomic(target.toStdString(), bytes);
    if (!status) {
        dialogs.information(saveFailure(target, status.error));
        return {};
    }
    return target;
}

QString csvTarget(const QString& name) {
    return name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? name : name + ".csv";
}

std::string templateCsv() {
    return text::toGb(QStringLiteral("文件名,生成内容\r\n"
                                     "示例一,https://www.example.com/\r\n"
                                     "示例二,https://www.example.org/product?id=1001\r\n"));
}

namespace {

// Whether the bytes are valid UTF-8 holding something beyond ASCII; read in
// slices, so that a mapped file's pages can be let go behind the scan.
class Utf8Scan {
public:
    void feed(std::string_view bytes) {
        // A sequence cut by the previous slice's end is completed first.
        while (!carry_.empty() && carry_.size() < 4 && !bytes.empty() &&
               (static_cast<unsigned char>(bytes.front()) & 0xC0) == 0x80) {
            carry_ += bytes.front();
            bytes.remove_prefix(1);
        }
        check(carry_);
        carry_.clear();
        // A sequence that this slice's end may cut waits for the next one.
        size_t cut = bytes.size(), back = 0;
        while (back < 3 && back < cut && (static_cast<unsigned char>(bytes[cut - 1 - back]) & 0xC0) == 0x80) ++back;
        if (back < cut && static_cast<unsigned char>(bytes[cut - 1 - back]) >= 0xC0) cut -= back + 1;
        check(bytes.substr(0, cut));
        carry_.assign(bytes.substr(cut));
    }
    bool utf8() {
        check(carry_);
        carry_.clear();
        return valid_ && nonAscii_;
    }
    bool nonAscii() const { return nonAscii_; }

private:
    void check(std::string_view part) {
        if (!valid_ || part.empty()) return;
        for (char c : part)
            if (static_cast<unsigned char>(c) >= 0x80) {
                nonAscii_ = true;
                break;
            }
        if (!text::isValidUtf8(part)) valid_ = false;
    }
    std::string carry_;
    bool valid_ = true, nonAscii_ = false;
};

constexpr size_t kSlice = 256 << 10;

} // namespace

CsvImport::CsvImport(std::string bytes, ImportOptions options) : owned_(std::move(bytes)), options_(options) {
    data_ = owned_.data();
    size_ = owned_.size();
    start();
}

CsvImport::CsvImport(const char* data, std::size_t size, ImportOptions options, void* mapping)
    : data_(data), size_(size), mapping_(mapping), options_(options) {
    start();
}

CsvImport::~CsvImport() {
    if (mapping_) ::munmap(mapping_, size_);
}

std::unique_ptr<CsvImport> CsvImport::open(const std::string& fsPath, ImportOptions options, std::size_t maxBytes,
                                           int* error) {
    auto fail = [&](int e) {
        if (error) *error = e;
        return nullptr;
    };
    // Never waits on a pipe or a device.
    const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
        const int e = !S_ISREG(st.st_mode) ? files::kNotRegularFile : EFBIG;
        ::close(fd);
        return fail(e);
    }
    if (st.st_size == 0) {
        ::close(fd);
        return std::unique_ptr<CsvImport>(new CsvImport(std::string(), options));
    }
    void* mapping = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    const int e = errno;
    ::close(fd);
    if (mapping == MAP_FAILED) return fail(e);
    ::madvise(mapping, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL);
    return std::unique_ptr<CsvImport>(
        new CsvImport(static_cast<const char*>(mapping), static_cast<size_t>(st.st_size), options, mapping));
}

void CsvImport::releaseBehind(std::size_t position) {
    // Pages read already cost no memory: the file holds them.
    if (!mapping_) return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t upTo = position / page * page;
    if (upTo >= released_ + kSlice) {
        ::madvise(static_cast<char*>(mapping_) + released_, upTo - released_, MADV_DONTNEED);
        released_ = upTo;
    }
}

namespace {

// True when the bytes are whole GB18030 characters: ASCII, two bytes
// 81..FE 40..7E|80..FE, or four bytes 81..FE 30..39 81..FE 30..39.
// Whether the bytes are valid GB18030; with cut, bytes that end in the middle
// of a character (a line checked only so far) are valid up to it.
bool validGb18030(std::string_view bytes, bool cut = false) {
    auto in = [](unsigned char c, int lo, int hi) { return c >= lo && c <= hi; };
    for (size_t i = 0; i < bytes.size();) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
        const size_t left = bytes.size() - i;
        if (b(0) < 0x80) {
            ++i;
        } else if (!in(b(0), 0x81, 0xFE)) {
            return false;
        } else if (left < 2) {
            return cut;
        } else if (in(b(1), 0x40, 0x7E) || in(b(1), 0x80, 0xFE)) {
            i += 2;
        } else if (!in(b(1), 0x30, 0x39)) {
            return false;
        } else if (left < 4) {
            return cut && (left < 3 || in(b(2), 0x81, 0xFE));
        } else if (in(b(2), 0x81, 0xFE) && in(b(3), 0x30, 0x39)) {
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Whether the bytes are valid UTF-8; with cut, as validGb18030.
bool validUtf8Text(std::string_view bytes, bool cut) {
    if (cut) {
        // A sequence the cut left unfinished: its lead byte and what follows.
        size_t back = 0;
        while (back < 3 && back < bytes.size() && (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80)
            ++back;
        if (back < bytes.size() && static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) >= 0xC0)
            bytes.remove_suffix(back + 1);
    }
    return text::isValidUtf8(bytes);
}

} // namespace

bool CsvImport::convertUtf16() {
    const bool little = size_ >= 2 && data_[0] == '\xFF' && data_[1] == '\xFE';
    const bool big = size_ >= 2 && data_[0] == '\xFE' && data_[1] == '\xFF';
    if (!little && !big) return false;
    std::u16string units((size_ - 2) / 2, u'\0');
    for (size_t k = 0; k < units.size(); ++k) {
        const auto lo = static_cast<unsigned char>(data_[2 + 2 * k + (little ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(data_[2 + 2 * k + (little ? 1 : 0)]);
        units[k] = static_cast<char16_t>(lo | hi << 8);
    }
    // A surrogate without its partner makes its line undecodable, so does an
    // odd last byte the last line.
    bool bad = false;
    for (size_t k = 0; k < units.size(); ++k) {
        const char16_t u = units[k];
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF)
            ++k;
        else if (u >= 0xD800 && u <= 0xDFFF)
            bad = true;
        if (k + 1 >= units.size()) bad = bad || size_ % 2 != 0;
        if (u == u'\n' || k + 1 >= units.size()) {
            if (bad) ++undecodable_;
            bad = false;
        }
    }
    if (units.empty() && size_ % 2 != 0) ++undecodable_;
    const QByteArray utf8 = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toUtf8();
    if (mapping_) ::munmap(mapping_, size_);
    mapping_ = nullptr;
    owned_.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
    data_ = owned_.data();
    size_ = owned_.size();
    utf8_ = true;
    return true;
}

void CsvImport::countUndecodable(std::size_t from) {
    // Each line's first bytes, as many as the import can keep of it (three
    // fields of kMaxFieldBytes), are checked; the end of a longer line is
    // found a slice at a time, letting go of what was passed, so that a line
    // of any length costs no memory.
    constexpr size_t kChecked = 3 * kMaxFieldBytes + 8;
    for (size_t at = from; at < size_;) {
        const size_t head = std::min(kChecked, size_ - at);
        const auto* newline = static_cast<const char*>(std::memchr(data_ + at, '\n', head));
        const size_t checked = newline ? static_cast<size_t>(newline - data_) - at : head;
        const bool cut = !newline && at + head < size_;
        const std::string_view line(data_ + at, checked);
        if (!(utf8_ ? validUtf8Text(line, cut) : validGb18030(line, cut))) ++undecodable_;
        size_t end = at + checked;
        while (!newline && end < size_) {
            const size_t stop = std::min(end + kSlice, size_);
            newline = static_cast<const char*>(std::memchr(data_ + end, '\n', stop - end));
            end = newline ? static_cast<size_t>(newline - data_) : stop;
            releaseBehind(end);
        }
        at = end + 1;
        releaseBehind(at);
    }
    released_ = 0;
    if (mapping_) ::madvise(mapping_, size_, MADV_DONTNEED);
}

int CsvImport::lineOf(std::size_t position) {
    // A slice at a time, letting go of what was counted: a line of any length
    // costs no memory here either.
    while (position > linePos_) {
        const size_t end = std::min(position, linePos_ + kSlice);
        for (const char* p = data_ + linePos_, *stop = data_ + end;
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)))) != nullptr; ++p)
            ++lineAt_;
        linePos_ = end;
        releaseBehind(linePos_);
    }
    return lineAt_;
}

void CsvImport::start() {
    if (options_.encoding == CsvEncoding::Detect && convertUtf16()) return;
    std::string_view all(data_, size_);
    const bool bom = all.substr(0, 3) == "\xEF\xBB\xBF";
    if (options_.encoding != CsvEncoding::Gb18030) {
        Utf8Scan scan;
        for (size_t at = 0; at < size_; at += kSlice) {
            scan.feed(all.substr(at, kSlice));
            releaseBehind(at);
        }
        const bool nonAscii = scan.nonAscii();
        validUtf8_ = scan.utf8() || !nonAscii;
        utf8_ = options_.encoding == CsvEncoding::Utf8 || (validUtf8_ && nonAscii);
        released_ = 0;
        if (mapping_) ::madvise(mapping_, size_, MADV_DONTNEED);
    }
    if (utf8_ && bom) pos_ = 3;
    countUndecodable(pos_);
}

QString CsvImport::decode(std::string_view field) const {
    if (utf8_) return text::fromUtf8(field);
    return text::fromGb(field);
}

bool CsvImport::nextRecord(std::vector<std::string>& fields) {
    fields.clear();
    if (pos_ >= size_) return false;
    std::string field;
    bool quoted = false, fieldStarted = false;
    size_t quoteLineEnd = std::string::npos; // where the line of an open quote ends
    std::vector<std::string> fieldsAtQuote;
    // Bounded: a field keeps kMaxFieldBytes, a record its first three fields.
    auto append = [&field](char c) {
        if (field.size() < kMaxFieldBytes) field += c;
    };
    auto endField = [&fields, &field] {
        if (fields.size() < 3) fields.push_back(std::move(field));
        field.clear();
    };
    size_t quoteStart = pos_;
    recordLine_ = lineOf(pos_);
    size_t i = pos_;
    while (true) {
        // A long record lets go of the mapped pages it has read (read again
        // from the file should an unclosed quote send the scan back).
        if ((i & (kSlice - 1)) == 0) releaseBehind(i);
        if (i >= size_) {
            if (quoted) {
                // The quote never closes: the field ends with its line, and
                // the lines after it are read again as lines of their own.
                ++unclosed_;
                if (unclosedLines_.size() < kNamedLines) unclosedLines_.push_back(lineOf(quoteStart));
                const size_t lineStart = quoteLineEnd;
                fields = std::move(fieldsAtQuote);
                // The field holds the text from the quote on: keep its line.
                size_t keep = field.find('\n');
                if (keep != std::string::npos) field.resize(keep > 0 && field[keep - 1] == '\r' ? keep - 1 : keep);
                fields.push_back(std::move(field));
                pos_ = lineStart == std::string::npos ? size_ : lineStart;
                return true;
            }
            if (fieldStarted || !fields.empty() || !field.empty()) endField();
            pos_ = size_;
            return !fields.empty();
        }
        const char c = data_[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < size_ && data_[i + 1] == '"') {
                    append('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n' && quoteLineEnd == std::string::npos) quoteLineEnd = i + 1;
                append(c);
            }
            ++i;
            continue;
        }
        if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
            quoteStart = i;
            quoteLineEnd = std::string::npos;
            fieldsAtQuote = fields;
        } else if (c == ',') {
            endField();
            fieldStarted = false;
        } else if (c == '\n') {
            endField();
            pos_ = i + 1;
            return true;
        } else if (c == '\r' && (i + 1 == size_ || data_[i + 1] == '\n')) {
            // the CR of a CR LF line end
        } else {
            append(c);
            fieldStarted = true;
        }
        ++i;
    }
}

std::optional<CsvRow> CsvImport::next() {
    std::vector<std::string> fields;
    while (nextRecord(fields)) {
        releaseBehind(pos_);
        if (options_.header && !headerSkipped_) {
            headerSkipped_ = true;
            continue;
        }
        if (fields.size() >= 2) {
            third_ = fields.size() >= 3 ? decode(fields[2]) : QString();
            return CsvRow(decode(fields[0]), decode(fields[1]));
        }
        // A line with one field is named; a blank line is passed over.
        if (fields.size() == 1 && fields[0].find_first_not_of(" \t\r") != std::string::npos) {
            ++shortCount_;
            if (shortLines_.size() < kNamedLines) shortLines_.push_back(recordLine_);
        }
    }
    return std::nullopt;
}

QString lineNumbers(const std::vector<int>& lines, int count, std::size_t shown) {
    QStringList numbers;
    for (size_t k = 0; k < lines.size() && k < shown; ++k) numbers << QString::number(lines[k]);
    const QString listed = numbers.join(CsvText::tr("、"));
    return count > numbers.size() ? CsvText::tr("第 %1 行等", nullptr, count).arg(listed)
                                  : CsvText::tr("第 %1 行", nullptr, count).arg(listed);
}

QStringList importNotes(const CsvImport& import) {
    QStringList notes;
    if (import.unclosedQuotes() > 0)
        notes << CsvText::tr("有 %1 行的引号没有配对（%2），这些行的字段已在行尾结束，请检查表格", nullptr,
                             import.unclosedQuotes())
                     .arg(import.unclosedQuotes())
                     .arg(lineNumbers(import.unclosedQuoteLines(), import.unclosedQuotes(), 10));
    if (import.shortLines() > 0)
        notes << CsvText::tr("有 %1 行少于两个字段，已跳过（%2）", nullptr, import.shortLines())
                     .arg(import.shortLines())
                     .arg(lineNumbers(import.shortLineNumbers(), import.shortLines(), 10));
    if (import.undecodableLines() > 0)
        notes << CsvText::tr("%1 行含有无法识别的字符，可能不是 UTF-8 或 GB18030", nullptr,
                             import.undecodableLines())
                     .arg(import.undecodableLines());
    return notes;
}

std::vector<CsvRow> parseImport(const std::string& bytes, ImportOptions options, int* unclosedQuotes) {
    CsvImport import(bytes, options);
    std::vector<CsvRow> rows;
    while (auto row = import.next()) rows.push_back(std::move(*row));
    if (unclosedQuotes) *unclosedQuotes = import.unclosedQuotes();
    return rows;
}
