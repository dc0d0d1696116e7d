#include "BatchCore.h"
#include "BatchLook.h"

#include "BatchPicture.h"
#include "Capacity.h"
#include "EncoderError.h"
#include "Files.h"
#include "ImageFiles.h"
#include "OrderedPipeline.h"
#include "QrEncoder.h"
#include "Reasons.h"
#include "Recognizer.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <unistd.h>
#include <algorithm>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct BatchCoreText {
    Q_DECLARE_TR_FUNCTIONS(BatchCoreText)
};

} // namespace

void RecognitionRows::appendPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex_);
    for (const std::string& p : paths) rows_.push_back({QString(), p});
}

void RecognitionRows::append(const QStringList& paths) {
    std::vector<std::string> fs;
    for (const QString& p : paths) fs.push_back(p.toStdString());
    appendPaths(fs);
}

void RecognitionRows::clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
}

int RecognitionRows::size() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

std::optional<RecognitionRow> RecognitionRows::at(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(rows_.size())) return std::nullopt;
    return rows_[static_cast<size_t>(index)];
}

void RecognitionRows::setText(int index, const QString& text) {
    std::lock_guard lock(mutex_);
    if (index >= 0 && index < static_cast<int>(rows_.size())) rows_[static_cast<size_t>(index)].text = text;
}

void RecognitionRows::setResult(int index, const QString& text, bool failed) {
    std::lock_guard lock(mutex_);
    if (index >= 0 && index < static_cast<int>(rows_.size())) rows_[static_cast<size_t>(index)] = {text, rows_[static_cast<size_t>(index)].path, failed};
}

void RecognitionRows::remove(std::vector<int> indexes) {
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::lock_guard lock(mutex_);
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + *it);
}

std::vector<RecognitionRow> RecognitionRows::all() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

int fittedColumnWidth(const QString& title, const std::function<QString(int)>& text, int count) {
    size_t longest = text::toGb(title).size();
    for (int i = 0; i < count; ++i) longest = std::max(longest, text::toGb(text(i)).size());
    return static_cast<int>(6 * longest + 12);
}

namespace {

// 3378 as "3,378".
QString grouped(std::size_t n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
    return digits;
}

} // namespace

QStringList BatchOutcome::unverifiedSummary(int maxLines) const {
    if (unverified.isEmpty()) return {};
    QStringList lines{BatchCoreText::tr("%1 个二维码可能无法扫描：").arg(unverified.size())};
    lines << unverified.mid(0, maxLines);
    if (unverified.size() > maxLines) lines << QStringLiteral("……");
    return lines;
}

QString rowLabel(int line, const QString& name) {
    return BatchCoreText::tr("第 %1 行（%2）").arg(line).arg(name);
}

QString encoderRefusal(const QString& content, const std::string& report) {
    if (content.isEmpty()) return BatchCoreText::tr("内容为空");
    const std::string gb = text::toGb(content);
    if (gb.find_first_not_of(' ') == std::string::npos) return BatchCoreText::tr("内容只有空格");
    const qr::TextSize size = qr::textSize(gb, "Q");
    if (size.count > size.capacity)
        return BatchCoreText::tr("内容过长（%1 字节，最多 %2 字节）")
            .arg(grouped(size.count), grouped(size.capacity));
    // Another report: its last line says what went wrong.
    const size_t at = report.rfind("异常信息：");
    const QString message = QString::fromStdString(at == std::string::npos ? report : report.substr(at + 15));
    return BatchCoreText::tr("无法编码（%1）").arg(message.isEmpty() ? BatchCoreText::tr("无") : message);
}

namespace {

// False for names that are absolute, hold a ".." part or a NUL: they would
// leave the folder the user chose.
bool staysInFolder(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        if (name.substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    return true;
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

QString targetInFolder(const QString& folder, const QString& name) {
    if (!staysInFolder(name.toStdString())) return {};
    return folder.endsWith('/') ? folder + name : folder + "/" + name;
}

OutputFolder::OutputFolder(const std::string& folder, std::set<files::FileId> inputs) : inputs_(std::move(inputs)) {
    errno = 0;
    if (auto real = files::realPath(folder); real && files::isDirectory(*real)) {
        real_ = *real;
        files::removeStaleTemporaries(real_);
    } else {
        error_ = errno ? errno : ENOTDIR;
    }
}

std::string OutputFolder::target(const std::string& name) const {
    if (real_.empty() || !staysInFolder(name)) return {};
    const std::string path = files::joinPath(real_, name);
    const std::string parent = parentOf(path);
    if (parent == real_) return path;
    // A name with folders: where they really lead must still be inside.
    const auto realParent = files::realPath(parent);
    if (!realParent) return path; // a missing subfolder: the write says so
    const std::string inside = real_ == "/" ? "/" : real_ + "/";
    if (*realParent != real_ && realParent->compare(0, inside.size(), inside) != 0) return {};
    return files::joinPath(*realParent, path.substr(path.rfind('/') + 1));
}

bool OutputFolder::isInput(const std::string& path) const {
    const auto id = files::fileId(path);
    return id && inputs_.count(*id) > 0;
}

bool OutputFolder::failedForGood(int& error) const {
    if (error == ENOSPC || error == EDQUOT || error == EROFS || error == EIO) return true;
    if (!files::isDirectory(real_)) {
        error = ENOENT;
        return true;
    }
    if (::access(real_.c_str(), W_OK | X_OK) != 0) {
        error = errno;
        return true;
    }
    return false;
}

namespace {

std::string withJpgExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ".jpg";
}

QString reason(int error) {
    return reasons::fromErrno(error);
}

// Rows whose text is the reader's message for an unreadable file or a picture
// without a symbol.
bool savedAsSymbol(const RecognitionRow& row) {
    return !row.text.isEmpty() && row.text != decoderMessage(-3) && row.text != decoderMessage(0);
}

} // namespace

namespace {

// The table that traces each written picture back to its source: "源文件,生成文件"
// in the folder, under the first free name of 映射.csv, 映射_2.csv, ... (never
// replacing a file).
void writeMapping(const OutputFolder& out, const std::vector<std::pair<std::string, std::string>>& mapping,
                  BatchOutcome& outcome) {
    const std::string bytes = mappingCsv(mapping);
    for (int n = 1; n < 1000; ++n) {
        const std::string name =
            (n == 1 ? QStringLiteral("映射.csv") : QStringLiteral("映射_%1.csv").arg(n)).toStdString();
        const std::string target = out.target(name);
        if (target.empty() || out.isInput(target)) continue;
        const files::WriteStatus status = files::writeFileNew(target, bytes);
        if (status == files::WriteResult::Exists) continue;
        if (status)
            outcome.mapping = text::displayPath(target);
        else
            outcome.failures << BatchCoreText::tr("%1：%2").arg(text::displayPath(target),
                                                                reason(status.error));
        return;
    }
}

} // namespace

BatchOutcome saveRecognisedSymbols(const RecognitionRows& rows, const std::string& folder,
                                   const std::function<RenderSnapshot()>& choice, const Progress& progress,
                                   const std::function<QImage(int)>& logo, bool verify) {
    BatchOutcome outcome;
    const qr::DeferredReports deferred;
    const int count = rows.size();
    // The pictures of the list, by identity: no spelling of a folder reaches them.
    std::set<files::FileId> pictures;
    for (const RecognitionRow& row : rows.all())
        if (auto id = files::fileId(row.path)) pictures.insert(*id);
    const OutputFolder out(folder, pictures);
    std::set<std::string> taken; // names this run wrote
    std::vector<std::pair<std::string, std::string>> mapping; // (source picture, file written) in row order
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i, count)) {
            outcome.cancelled = true;
            break;
        }
        const std::optional<RecognitionRow> row = rows.at(i);
        if (!row || !savedAsSymbol(*row)) continue;
        const QString shown = text::displayPath(row->path);
        if (!out.usable()) {
            outcome.failures << BatchCoreText::tr("%1：%2").arg(text::displayPath(folder),
                                                                reason(out.error()));
            break;
        }
        const RenderSnapshot now = choice();
        const std::string name = withJpgExtension(row->path.substr(row->path.rfind('/') + 1));
        std::string target = out.target(name);
        if (target.empty()) {
            outcome.failures << BatchCoreText::tr("%1：文件名无效").arg(shown);
            continue;
        }
        // Never a picture of the list, never a file an earlier row wrote.
        const std::string stem = target.substr(0, target.size() - 4);
        for (int n = 1; taken.count(target) || out.isInput(target); ++n)
            target = stem + (n == 1 ? "_qr" : "_qr_" + std::to_string(n)) + ".jpg";
        try {
            const std::string gb = text::toGb(row->text);
            PictureBytes picture = now.engine == 1 ? qr::createQrPicture(gb, "Q", 600, 600)
                                                   : vendorEncode(gb, std::nullopt, 4, std::nullopt);
            if (picture.empty()) {
                outcome.failures << BatchCoreText::tr("%1：生成引擎2未能生成二维码").arg(shown);
                continue;
            }
            const QImage mark = now.logoOn ? logo(now.logoSize) : QImage();
            const QByteArray jpeg = renderForSave(picture, now.engine, mark, now.logoSize);
            if (jpeg.isEmpty()) {
                outcome.failures << BatchCoreText::tr("%1：无法编码图片").arg(text::displayPath(target));
                continue;
            }
            QString warning;
            if (verify) {
                // The same 500 x 500 picture as a generated row's, checked from its bytes.
                const SymbolCheck check = checkBatchPicture(jpeg, {}, gb, batchLogoSquare(mark, now.logoSize));
                if (!check.reads) warning = check.warning();
            }
            const files::WriteStatus status =
                files::writeFileAtomic(target, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size())));
            if (status) {
                ++outcome.written;
                taken.insert(target);
                mapping.push_back({row->path, target});
                if (!warning.isEmpty())
                    outcome.unverified << BatchCoreText::tr("%1：%2").arg(text::displayPath(target), warning);
                continue;
            }
            int error = status.error;
            outcome.failures << BatchCoreText::tr("%1：%2").arg(text::displayPath(target), reason(error));
            if (out.failedForGood(error)) {
                for (int j = i + 1; j < count; ++j)
                    if (auto later = rows.at(j); later && savedAsSymbol(*later)) ++outcome.unwritten;
                if (outcome.unwritten > 0)
                    outcome.stopped = BatchCoreText::tr("其余 %1 个文件未写入：%2")
                                          .arg(outcome.unwritten)
                                          .arg(reason(error));
                break;
            }
        } catch (const qr::EncoderAbort& e) {
            // The row fails alone; the run goes on.
            outcome.failures << BatchCoreText::tr("%1：%2").arg(
                rowLabel(i + 1, text::displayPath(row->path.substr(row->path.rfind('/') + 1))),
                encoderRefusal(row->text, e.report()));
            ++outcome.refused;
        } catch (const LibraryUnavailable& e) {
            outcome.failures << BatchCoreText::tr("%1：%2").arg(shown, QString::fromUtf8(e.what()));
            break;
        }
    }
    if (progress && !outcome.cancelled) progress(count, count);
    if (!mapping.empty()) writeMapping(out, mapping, outcome);
    return outcome;
}

namespace {

// One row of a generation run on its way to the folder.
struct Rendered {
    bool skipped = false;              // a row without a name
    bool refused = false;              // the encoder refused the content
    std::string target;
    QString label;                     // "第 N 行（name）"
    QByteArray jpeg;                   // rendered, waiting to be written
    std::optional<files::PendingFile> file;
    QString failure;                   // why the row cannot be written
    int error = 0;                     // errno of a failed write
    QString unverified;                // the check's warning when it does not read back
};

// What every row of a generation run is drawn with.
struct GenerationJob {
    const OutputFolder& out;
    const QString& folder;
    const RenderSnapshot& choice;
    const QImage& logo;
    bool verify;
    const BatchLook& look; // the default: the window's 500 x 500 JPEG
};

// Encodes and draws one row into a JPEG (on a worker thread); a row that cannot
// be written carries its failure instead.
Rendered renderRow(const GenerationJob& job, const GenerationRow& row, int index) {
    const qr::DeferredReports deferred;
    Rendered r;
    if (row.name.isEmpty()) {
        r.skipped = true;
        return r;
    }
    r.label = rowLabel(row.line > 0 ? row.line : index + 1, row.name);
    const bool looked = !job.look.isDefault();
    r.target = job.out.target((row.name + (looked ? "." + formatExtension(job.look.format) : QStringLiteral(".jpg")))
                                  .toStdString());
    if (!job.out.usable()) {
        r.failure = BatchCoreText::tr("%1：%2").arg(job.folder, reason(job.out.error()));
        r.error = job.out.error();
        return r;
    }
    if (r.target.empty()) {
        r.failure = BatchCoreText::tr("%1：文件名无效").arg(r.label);
        return r;
    }
    const RenderSnapshot& choice = job.choice;
    try {
        if (looked) {
            const LookedPicture picture = drawLooked(row, job.look, job.verify);
            if (picture.bytes.isEmpty()) r.failure = BatchCoreText::tr("%1：无法编码图片").arg(r.label);
            r.unverified = picture.unverified;
            r.jpeg = picture.bytes; // the file's bytes, whatever its format
            return r;
        }
        QString why;
        thread_local std::vector<uint8_t> decoded; // the luma plane a decoder makes of the JPEG
        const std::string gb = text::toGb(row.content);
        const QImage logo = choice.logoOn ? job.logo : QImage();
        const QByteArray jpeg = batchJpeg(qr::encodeSymbol(gb, "Q"), choice.engine, logo, choice.logoSize, &why,
                                          job.verify ? &decoded : nullptr);
        if (jpeg.isEmpty()) r.failure = BatchCoreText::tr("%1：无法编码图片（%2）").arg(r.label, why);
        if (job.verify && !jpeg.isEmpty()) {
            const SymbolCheck check = checkBatchPicture(jpeg, decoded, gb, batchLogoSquare(logo, choice.logoSize));
            if (!check.passes()) r.unverified = check.warning();
        }
        r.jpeg = jpeg;
    } catch (const qr::EncoderAbort& e) {
        // This row fails alone: no box, the run goes on.
        r.failure = BatchCoreText::tr("%1：%2").arg(r.label, encoderRefusal(row.content, e.report()));
        r.refused = true;
    }
    return r;
}

bool needsWriting(const Rendered& r) { return r.failure.isEmpty() && !r.jpeg.isEmpty(); }

// Writes the picture into an unnamed file of the folder (on the worker that
// rendered it). Its flush comes before its name: one flush of the file system
// then serves every picture written so far.
void writeUnnamed(Rendered& r, files::FlushGroup& flushes) {
    const QByteArray jpeg = std::move(r.jpeg);
    r.jpeg = QByteArray();
    files::PendingFile file(r.target, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size())),
                            files::Flush::Later);
    if (file.status()) {
        flushes.enlist(file);
        r.file.emplace(std::move(file));
    } else {
        r.error = file.status().error;
        r.failure = BatchCoreText::tr("%1：%2").arg(r.label, reason(r.error));
    }
}

// Gives a written row its name (in row order, so a later row of the same name
// wins) or records why it failed. False when the folder failed for good:
// `folderError` says why and nothing more is written.
bool nameRow(int index, Rendered&& r, const OutputFolder& out, files::FlushGroup& flushes, BatchOutcome& outcome,
             std::optional<int>& folderError) {
    if (r.skipped) return true;
    if (r.refused) ++outcome.refused;
    int error = r.error;
    if (r.failure.isEmpty() && out.isInput(r.target)) {
        r.failure = BatchCoreText::tr("%1：不能替换正在读取的文件").arg(r.label);
    } else if (r.failure.isEmpty()) {
        const files::WriteStatus status = flushes.flush(*r.file) ? r.file->publish(true) : r.file->status();
        if (status) {
            ++outcome.written;
            if (!r.unverified.isEmpty())
                outcome.unverified << BatchCoreText::tr("%1：%2").arg(text::displayPath(r.target), r.unverified);
            return true;
        }
        error = status.error;
        r.failure = BatchCoreText::tr("%1：%2").arg(r.label, reason(error));
    }
    outcome.failures << r.failure;
    outcome.failedRows.push_back(index);
    if (error != 0 && out.failedForGood(error)) {
        folderError = error;
        return false;
    }
    return true;
}

// After the folder failed for good: counts the rows taken but not named and
// the rows never taken (read from the source without rendering them).
void countUnwritten(int takenNotNamed, const RowSource& source, int error, BatchOutcome& outcome) {
    outcome.unwritten += takenNotNamed;
    while (auto row = source())
        if (!row->name.isEmpty()) ++outcome.unwritten;
    if (outcome.unwritten > 0)
        outcome.stopped = BatchCoreText::tr("其余 %1 个文件未写入：%2").arg(outcome.unwritten).arg(reason(error));
}

} // namespace

BatchOutcome generateBatch(const std::vector<GenerationRow>& rows, const QString& folder, RenderSnapshot choice,
                           const QImage& logo, const Progress& progress, const std::set<files::FileId>& inputs,
                           bool verify, const BatchLook& look) {
    size_t next = 0;
    const RowSource source = [&]() -> std::optional<GenerationRow> {
        if (next >= rows.size()) return std::nullopt;
        return rows[next++];
    };
    return generateBatch(source, static_cast<int>(rows.size()), folder, choice, logo, progress, inputs, verify, look);
}

BatchOutcome generateBatch(const RowSource& source, int total, const QString& folder, RenderSnapshot choice,
                           const QImage& logo, const Progress& progress, const std::set<files::FileId>& inputs,
                           bool verify, const BatchLook& look) {
    BatchOutcome outcome;
    const OutputFolder out(folder.toStdString(), inputs);
    files::FlushGroup flushes(out.real());
    const GenerationJob job{out, folder, choice, logo, verify, look};
    // Workers render rows in order and write each picture into an unnamed
    // file; this thread flushes and names the files in row order as they come
    // ready, so memory holds at most `window` pictures. Writing into the page
    // cache is quick: handing each picture to a writer thread of its own cost
    // more in thread switches than the write.
    std::optional<int> folderError; // the folder failed for good: the rest is not written
    int takenNotNamed = 0;
    PipelineSteps<GenerationRow, Rendered> steps;
    steps.next = [&] { return source(); }; // the rest stays in `source` for countUnwritten
    steps.make = [&](GenerationRow&& row, int index) {
        Rendered r = renderRow(job, row, index);
        if (needsWriting(r)) writeUnnamed(r, flushes);
        return r;
    };
    steps.keepGoing = [&](int i) {
        if (progress && i % 16 == 0 && !progress(i, total)) outcome.cancelled = true;
        return !outcome.cancelled;
    };
    steps.consume = [&](int i, Rendered&& r) { return nameRow(i, std::move(r), out, flushes, outcome, folderError); };
    steps.dropped = [&](Rendered&& r) {
        if (!r.skipped) ++takenNotNamed;
    };
    steps.workers = std::max(1, QThread::idealThreadCount());
    steps.window = 64;
    const int named = runPipeline(steps);
    if (folderError) countUnwritten(takenNotNamed, source, *folderError, outcome);
    // The last report has done == total; for a source of unknown length, both
    // are the rows read.
    const int read = total < 0 ? named : total;
    if (progress && !outcome.cancelled) progress(read, read);
    return outcome;
}
