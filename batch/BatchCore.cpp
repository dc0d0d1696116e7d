#include "BatchCore.h"
#include "BatchLook.h"

#include "BatchPicture.h"
#include "Capacity.h"
#include "EncoderError.h"
#include "Files.h"
#include "ImageFiles.h"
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
#include <condition_variable>
#include <deque>
#include <thread>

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

QString recognizePath(const std::string& fsPath) { return recognizeFileAt(fsPath).text; }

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
                const std::optional<QRect> square =
                    mark.isNull() ? std::nullopt : std::optional<QRect>(logoSquare(250, now.logoSize));
                const SymbolCheck check = checkPictureFile(jpeg, row->text, square);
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

struct Rendered {
    bool used = false;                 // holds a row taken from the source
    bool ready = false;                // done: rendered and flushed, or failed
    bool skipped = false;              // a row without a name
    bool refused = false;              // the encoder refused the content
    std::string target;
    QString label;                     // "第 N 行（name）"
    QByteArray jpeg;                   // rendered, waiting to be flushed
    std::optional<files::PendingFile> file;
    QString failure;                   // why the row cannot be written
    int error = 0;                     // errno of a failed write
    QString unverified;                // the check's warning when it does not read back
};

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
    const bool looked = !look.isDefault();
    const QString extension = looked ? "." + formatExtension(look.format) : QStringLiteral(".jpg");
    const OutputFolder out(folder.toStdString(), inputs);
    // Worker threads take rows in order and render them; flush threads write
    // each picture into an unnamed file and wait for the disk, many at once, so
    // the journal commits them together; this thread names the files in row
    // order as they come ready, so a later row of the same name wins and memory
    // holds at most `window` pictures.
    const int workers = std::max(1, QThread::idealThreadCount());
    constexpr int kFlushers = 8, window = 64;
    std::vector<Rendered> pending(static_cast<size_t>(window));
    std::mutex mutex;
    std::condition_variable readyChanged, spaceChanged, flushWanted;
    std::deque<int> toFlush; // rows rendered, waiting for a flush thread; guarded by mutex
    int nextToRender = 0;    // guarded by mutex
    int named = 0;           // rows handed to this thread so far; guarded by mutex
    int rowCount = -1;       // known once the source is exhausted; guarded by mutex
    int rendering = workers; // worker threads still running; guarded by mutex
    bool stop = false;       // guarded by mutex

    auto render = [&](const GenerationRow& row, int index) {
        Rendered r;
        if (row.name.isEmpty()) {
            r.skipped = true;
            return r;
        }
        r.label = rowLabel(row.line > 0 ? row.line : index + 1, row.name);
        r.target = out.target((row.name + extension).toStdString());
        if (!out.usable()) {
            r.failure = BatchCoreText::tr("%1：%2").arg(folder, reason(out.error()));
            r.error = out.error();
            return r;
        }
        if (r.target.empty()) {
            r.failure = BatchCoreText::tr("%1：文件名无效").arg(r.label);
            return r;
        }
        try {
            if (looked) {
                const LookedPicture picture = drawLooked(row, look, verify);
                if (picture.bytes.isEmpty()) r.failure = BatchCoreText::tr("%1：无法编码图片").arg(r.label);
                r.unverified = picture.unverified;
                r.jpeg = picture.bytes; // the file's bytes, whatever its format
                return r;
            }
            QString why;
            thread_local std::vector<uint8_t> decoded; // the luma plane a decoder makes of the JPEG
            const QByteArray jpeg = batchJpeg(qr::encodeSymbol(text::toGb(row.content), "Q"), choice.engine,
                                              choice.logoOn ? logo : QImage(), choice.logoSize, &why,
                                              verify ? &decoded : nullptr);
            if (jpeg.isEmpty()) r.failure = BatchCoreText::tr("%1：无法编码图片（%2）").arg(r.label, why);
            if (verify && !jpeg.isEmpty()) {
                const bool withLogo = choice.logoOn && !logo.isNull();
                const SymbolCheck check = checkBatchPicture(
                    jpeg, decoded, row.content,
                    withLogo ? std::optional<QRect>(logoSquare(250, choice.logoSize)) : std::nullopt);
                if (!check.passes()) r.unverified = check.warning();
            }
            r.jpeg = jpeg;
        } catch (const qr::EncoderAbort& e) {
            // This row fails alone: no box, the run goes on.
            r.failure = BatchCoreText::tr("%1：%2").arg(r.label, encoderRefusal(row.content, e.report()));
            r.refused = true;
        }
        return r;
    };

    auto worker = [&] {
        const qr::DeferredReports deferred;
        while (true) {
            int i;
            std::optional<GenerationRow> row;
            {
                std::unique_lock lock(mutex);
                spaceChanged.wait(lock, [&] { return stop || rowCount >= 0 || nextToRender < named + window; });
                if (!stop && rowCount < 0) {
                    row = source();
                    if (!row) rowCount = nextToRender;
                }
                if (!row) {
                    --rendering;
                    readyChanged.notify_all();
                    spaceChanged.notify_all();
                    flushWanted.notify_all();
                    return;
                }
                i = nextToRender++;
            }
            Rendered r = render(*row, i);
            r.used = true;
            const bool flush = r.failure.isEmpty() && !r.jpeg.isEmpty();
            r.ready = !flush;
            {
                std::lock_guard lock(mutex);
                pending[static_cast<size_t>(i % window)] = std::move(r);
                if (flush) toFlush.push_back(i);
            }
            // One waiter is enough: one flush thread for a picture, and only
            // this thread waits for rows to come ready.
            (flush ? flushWanted : readyChanged).notify_one();
        }
    };
    auto flusher = [&] {
        while (true) {
            int i;
            std::string target;
            QString label;
            QByteArray jpeg;
            {
                std::unique_lock lock(mutex);
                flushWanted.wait(lock, [&] { return stop || !toFlush.empty() || rendering == 0; });
                if (stop || toFlush.empty()) return;
                i = toFlush.front();
                toFlush.pop_front();
                Rendered& slot = pending[static_cast<size_t>(i % window)];
                target = slot.target;
                label = slot.label;
                jpeg = std::move(slot.jpeg);
            }
            files::PendingFile file(target, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size())));
            {
                std::lock_guard lock(mutex);
                Rendered& slot = pending[static_cast<size_t>(i % window)];
                if (file.status()) {
                    slot.file.emplace(std::move(file));
                } else {
                    slot.error = file.status().error;
                    slot.failure = BatchCoreText::tr("%1：%2").arg(label, reason(slot.error));
                }
                slot.ready = true;
            }
            readyChanged.notify_one();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t) threads.emplace_back(worker);
    for (int t = 0; t < kFlushers; ++t) threads.emplace_back(flusher);

    std::optional<int> folderError; // the folder failed for good: the rest is not written
    for (int i = 0;; ++i) {
        if (progress && i % 16 == 0 && !progress(i, total)) {
            outcome.cancelled = true;
            break;
        }
        Rendered r;
        {
            std::unique_lock lock(mutex);
            Rendered& slot = pending[static_cast<size_t>(i % window)];
            readyChanged.wait(lock, [&] { return slot.ready || (rowCount >= 0 && i >= rowCount); });
            if (!slot.ready) break; // every row is done
            r = std::move(slot);
            slot = Rendered();
            named = i + 1;
        }
        spaceChanged.notify_one(); // room for one more row
        if (r.skipped) continue;
        if (r.refused) ++outcome.refused;
        int error = r.error;
        if (r.failure.isEmpty() && out.isInput(r.target)) {
            r.failure = BatchCoreText::tr("%1：不能替换正在读取的文件").arg(r.label);
        } else if (r.failure.isEmpty()) {
            const files::WriteStatus status = r.file->publish(true);
            if (status) {
                ++outcome.written;
                if (!r.unverified.isEmpty())
                    outcome.unverified
                        << BatchCoreText::tr("%1：%2").arg(text::displayPath(r.target), r.unverified);
                continue;
            }
            error = status.error;
            r.failure = BatchCoreText::tr("%1：%2").arg(r.label, reason(error));
        }
        outcome.failures << r.failure;
        outcome.failedRows.push_back(i);
        if (error != 0 && out.failedForGood(error)) {
            folderError = error; // render nothing more; the rest is counted as not written
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    spaceChanged.notify_all();
    flushWanted.notify_all();
    for (std::thread& t : threads) t.join();
    if (folderError) {
        // Rows taken but not named, and the rows never taken, counted from the
        // source without rendering them.
        for (const Rendered& r : pending)
            if (r.used && !r.skipped) ++outcome.unwritten;
        while (auto row = source())
            if (!row->name.isEmpty()) ++outcome.unwritten;
        if (outcome.unwritten > 0)
            outcome.stopped = BatchCoreText::tr("其余 %1 个文件未写入：%2")
                                  .arg(outcome.unwritten)
                                  .arg(reason(*folderError));
    }
    // The last report has done == total; for a source of unknown length, both
    // are the rows read.
    const int read = total < 0 ? named : total;
    if (progress && !outcome.cancelled) progress(read, read);
    return outcome;
}
