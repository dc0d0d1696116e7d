#pragma once
// The work of the two batch windows, without widgets: shared by the windows
// and the headless commands.

#include "Csv.h"
#include "Files.h"
#include "RenderChoice.h"
#include "SymbolStyle.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The rows of batch recognition (recognised text, file path), readable from any
// thread. A row read after it has gone reads as nothing.
class RecognitionRows {
public:
    // Paths as the file system holds them (any bytes).
    void appendPaths(const std::vector<std::string>& paths);
    // Paths in UTF-8.
    void append(const QStringList& paths);
    void clear();
    int size() const;
    std::optional<RecognitionRow> at(int index) const;
    void setText(int index, const QString& text);
    // The text and whether it is a failure's message.
    void setResult(int index, const QString& text, bool failed);
    // Removes the rows at these indexes (any order, repeats allowed).
    void remove(std::vector<int> indexes);
    std::vector<RecognitionRow> all() const;

private:
    mutable std::mutex mutex_;
    std::vector<RecognitionRow> rows_;
};

// The width a list column gets: 6 x L + 12 pixels, L the longest of the title
// and the texts in bytes of GB18030.
int fittedColumnWidth(const QString& title, const std::function<QString(int)>& text, int count);

// Reports progress (rows done, rows in all); false stops after the current row.
using Progress = std::function<bool(int done, int total)>;

struct BatchOutcome {
    int written = 0;
    // One per row not written: "第 N 行（name）：reason" (a row the encoder
    // refused, any row of generateBatch) or "path：reason" (a picture that
    // could not be written).
    QStringList failures;
    int refused = 0;                   // of them, rows whose content the encoder refused
    std::vector<int> failedRows;       // generateBatch: the failed rows' places (0 and up), in order
    int unwritten = 0;                 // rows not tried at all because the folder failed
    QString stopped;                   // the folder failed for good: "其余 N 个文件未写入：reason"
    bool cancelled = false;
    // saveRecognisedSymbols: the table "源文件,生成文件" written beside the
    // pictures (映射.csv, or 映射_2.csv, ... when taken); "" when none.
    QString mapping;
    // Rows written whose picture does not read back as its text with a plain
    // reader (SymbolCheck.h): "path：warning", in row order. They stay written.
    QStringList unverified;

    // Rows that were not written, whatever the reason.
    int failed() const { return static_cast<int>(failures.size()) + unwritten; }
    // The lines that say what was not written: the first failures and the stop.
    QStringList summary(int maxLines = 10) const {
        QStringList lines = failures.mid(0, maxLines);
        if (!stopped.isEmpty()) lines << stopped;
        return lines;
    }
    // The closing lines on rows that may not scan: a count and the first names.
    QStringList unverifiedSummary(int maxLines = 10) const;
};

// How a row is named in messages: "第 N 行（name）", N its line, 1 and up.
QString rowLabel(int line, const QString& name);

// Why the encoder refused a content, in words and numbers: "内容为空",
// "内容只有空格", "内容过长（3,378 字节，最多 1,663 字节）" (level Q, the
// largest symbol), else the message of its report.
QString encoderRefusal(const QString& content, const std::string& report);

// Where a picture named `name` goes in folder: folder + "/" + name, or "" when
// the name is absolute or holds a ".." part (it would leave the folder) or a NUL.
QString targetInFolder(const QString& folder, const QString& name);

// The folder a batch writes into, resolved once: its real path, so that no
// spelling or symbolic link misleads the checks, and the files the batch reads,
// which it must never replace.
class OutputFolder {
public:
    // folder in file-system form; inputs are files the batch reads.
    OutputFolder(const std::string& folder, std::set<files::FileId> inputs = {});

    bool usable() const { return !real_.empty(); }
    const std::string& real() const { return real_; }
    // Why the folder is not usable.
    int error() const { return error_; }

    // The path for a name inside the folder, after following the symbolic
    // links of its folders; "" when it would land outside the chosen folder.
    std::string target(const std::string& name) const;
    // True when path is one of the batch's inputs (by identity).
    bool isInput(const std::string& path) const;
    // After a failed write: true when no later file of the batch can be written
    // either (the folder is gone, read-only, full); error says why.
    bool failedForGood(int& error) const;

private:
    std::string real_;
    int error_ = 0;
    std::set<files::FileId> inputs_;
};

// "Save the recognised texts as symbols": for each row whose text is not empty
// and not one of the two skipped messages, the symbol (engine and logo as the
// snapshot says at that row) as a 500 x 500 JPEG named after the row's file
// with ".jpg" in place of its extension. A name that is a picture of the list
// (by identity), or that an earlier row of this run took, gets the first free
// "_qr", "_qr_2", "_qr_3", ... before ".jpg"; other files of that name are
// replaced. After the run, the first free of 映射.csv, 映射_2.csv, ... in the
// folder gets one line "source,written" per picture written (never replacing
// a file). A row whose text the encoder refuses fails alone, named by its
// row number and file name (no report box), and the run goes on; a folder
// that can no longer be written stops it. With verify, every JPEG is read back before it is
// written; rows that do not read back are written and listed as unverified.
BatchOutcome saveRecognisedSymbols(const RecognitionRows& rows, const std::string& folder,
                                   const std::function<RenderSnapshot()>& choice, const Progress& progress,
                                   const std::function<QImage(int)>& logo, bool verify = true);

// Where a row's caption comes from: none, the CSV's third field (标注), the content.
enum class CaptionSource { None, Column, Content };

// How a batch draws each row's picture other than as the window's 500 x 500
// JPEG: a format, a size, colours, quiet zone, level and a caption.
struct BatchLook {
    SymbolFormat format = SymbolFormat::Jpeg;
    int pixels = 500;  // the symbol's side, quiet zone included
    SymbolStyle style; // colours, quiet zone, caption font
    char level = 'Q';
    CaptionSource captions = CaptionSource::None;

    // The window's JPEG: the batch draws as it always has.
    bool isDefault() const {
        const SymbolStyle plain;
        return format == SymbolFormat::Jpeg && pixels == 500 && level == 'Q' && captions == CaptionSource::None &&
               style.margin == plain.margin && style.dark == plain.dark && style.light == plain.light;
    }
};

struct GenerationRow {
    QString name;
    QString content;
    int line = 0; // the row's line in its file; 0: its place in the list (1 and up)
    QString caption{}; // the CSV's third field (标注), "" when it has none
};

// "Generate and save": every row with a name becomes name + ".jpg" in folder,
// an engine-1 symbol placed and with the logo as `choice` says. Rows are encoded
// and flushed on every core and named in row order (a later row of the same
// name replaces an earlier one); a row whose file would replace one of the
// inputs (the CSV it came from) fails. A row the encoder refuses (too long,
// empty) fails alone, without a report box, and the run goes on; a folder that
// can no longer be written stops the run, rows before it stay written. Every
// failure is named by the row's line and name. Progress is reported every 16 rows. With verify, each JPEG is read
// back on the worker that made it; rows that do not read back are written and
// listed as unverified. A look other than the default draws each row in it
// (BatchLook.h), named name + "." + its format's extension, without the logo.
BatchOutcome generateBatch(const std::vector<GenerationRow>& rows, const QString& folder, RenderSnapshot choice,
                           const QImage& logo, const Progress& progress,
                           const std::set<files::FileId>& inputs = {}, bool verify = true, const BatchLook& look = {});

// A source of rows read one at a time (so a huge CSV is never held whole):
// the next row, or nothing at the end.
using RowSource = std::function<std::optional<GenerationRow>()>;
BatchOutcome generateBatch(const RowSource& rows, int total, const QString& folder, RenderSnapshot choice,
                           const QImage& logo, const Progress& progress, const std::set<files::FileId>& inputs = {},
                           bool verify = true, const BatchLook& look = {});
