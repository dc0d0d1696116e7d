#include "BatchCore.h"

#include "BatchPicture.h"
#include "EncoderError.h"
#include "Files.h"
#include "ImageFiles.h"
#include "QrEncoder.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <thread>

void RecognitionRows::append(const QStringList& paths) {
    std::lock_guard lock(mutex_);
    for (const QString& p : paths) {
        rows_.emplace_back(QString(), p);
        paths_.insert(p);
    }
}

void RecognitionRows::clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
    paths_.clear();
}

int RecognitionRows::size() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

std::optional<CsvRow> RecognitionRows::at(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(rows_.size())) return std::nullopt;
    return rows_[static_cast<size_t>(index)];
}

void RecognitionRows::setText(int index, const QString& text) {
    std::lock_guard lock(mutex_);
    if (index >= 0 && index < static_cast<int>(rows_.size())) rows_[static_cast<size_t>(index)].first = text;
}

std::vector<CsvRow> RecognitionRows::all() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

bool RecognitionRows::hasPath(const QString& path) const {
    std::lock_guard lock(mutex_);
    return paths_.contains(path);
}

int fittedColumnWidth(const QString& title, const std::function<QString(int)>& text, int count) {
    size_t longest = text::toGb(title).size();
    for (int i = 0; i < count; ++i) longest = std::max(longest, text::toGb(text(i)).size());
    return static_cast<int>(6 * longest + 12);
}

QString targetInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.startsWith('/') || name.contains(QChar(0))) return {};
    for (const QString& part : name.split('/'))
        if (part == "..") return {};
    return folder.endsWith('/') ? folder + name : folder + "/" + name;
}

namespace {

bool write(const QString& path, const QByteArray& bytes) {
    return !bytes.isEmpty() &&
           files::writeFileAtomic(path.toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QString withJpgExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf('.');
    return (dot < 0 ? fileName : fileName.left(dot)) + ".jpg";
}

} // namespace

BatchOutcome saveRecognisedSymbols(const RecognitionRows& rows, const QString& folder,
                                   const std::function<RenderSnapshot()>& choice, const Progress& progress,
                                   const std::function<QImage(int)>& logo) {
    BatchOutcome outcome;
    const qr::DeferredReports deferred;
    const int count = rows.size();
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i, count)) {
            outcome.cancelled = true;
            break;
        }
        const std::optional<CsvRow> row = rows.at(i);
        if (!row || row->first.isEmpty() || row->first == QStringLiteral("无法读取此格式文件。") ||
            row->first == QStringLiteral("未找到 QR 代码符号。"))
            continue;
        const RenderSnapshot now = choice();
        const QString fileName = row->second.mid(row->second.lastIndexOf('/') + 1);
        QString target = targetInFolder(folder, withJpgExtension(fileName));
        if (!target.isEmpty() && rows.hasPath(target)) target = target.left(target.size() - 4) + "_qr.jpg";
        if (target.isEmpty()) {
            outcome.failures << row->second + "：文件名无效";
            continue;
        }
        try {
            const std::string gb = text::toGb(row->first);
            PictureBytes picture = now.engine == 1 ? qr::createQrPicture(gb, "Q", 600, 600)
                                                   : vendorEncode(gb, std::nullopt, 4, std::nullopt);
            if (picture.empty()) {
                outcome.failures << row->second + "：生成引擎2未能生成二维码";
                continue;
            }
            const QByteArray jpeg =
                renderForSave(picture, now.engine, now.logoOn ? logo(now.logoSize) : QImage(), now.logoSize);
            if (write(target, jpeg))
                ++outcome.written;
            else
                outcome.failures << target + "：无法写入";
        } catch (const qr::EncoderAbort& e) {
            outcome.report = e.report();
            break;
        } catch (const LibraryUnavailable& e) {
            outcome.failures << row->second + "：" + QString::fromUtf8(e.what());
            break;
        }
    }
    if (progress && !outcome.cancelled) progress(count, count);
    return outcome;
}

namespace {

struct Rendered {
    bool ready = false;
    QByteArray jpeg;
    std::optional<std::string> report;
};

} // namespace

BatchOutcome generateBatch(const std::vector<GenerationRow>& rows, const QString& folder, RenderSnapshot choice,
                           const QImage& logo, const Progress& progress) {
    BatchOutcome outcome;
    const int total = static_cast<int>(rows.size());
    // Worker threads render rows in order of their index into a window of pending;
    // this thread writes them in row order as they come ready, so a later row of
    // the same name wins and memory holds at most `window` pictures.
    const int workers = std::max(1, QThread::idealThreadCount());
    const int window = 16 * workers;
    std::vector<Rendered> pending(static_cast<size_t>(window));
    std::mutex mutex;
    std::condition_variable readyChanged, spaceChanged;
    int nextToRender = 0; // guarded by mutex
    int written = 0;      // rows handed to the writer so far; guarded by mutex
    bool stop = false;    // guarded by mutex

    auto worker = [&] {
        const qr::DeferredReports deferred;
        while (true) {
            int i;
            {
                std::unique_lock lock(mutex);
                spaceChanged.wait(lock, [&] { return stop || nextToRender >= total || nextToRender < written + window; });
                if (stop || nextToRender >= total) return;
                i = nextToRender++;
            }
            Rendered r;
            const GenerationRow& row = rows[static_cast<size_t>(i)];
            if (!row.name.isEmpty()) {
                try {
                    r.jpeg = batchJpeg(qr::encodeSymbol(text::toGb(row.content), "Q"), choice.engine,
                                       choice.logoOn ? logo : QImage(), choice.logoSize);
                } catch (const qr::EncoderAbort& e) {
                    r.report = e.report();
                }
            }
            r.ready = true;
            {
                std::lock_guard lock(mutex);
                pending[static_cast<size_t>(i % window)] = std::move(r);
            }
            readyChanged.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t) threads.emplace_back(worker);

    for (int i = 0; i < total; ++i) {
        if (progress && i % 16 == 0 && !progress(i, total)) {
            outcome.cancelled = true;
            break;
        }
        Rendered r;
        {
            std::unique_lock lock(mutex);
            Rendered& slot = pending[static_cast<size_t>(i % window)];
            readyChanged.wait(lock, [&] { return slot.ready; });
            r = std::move(slot);
            slot = Rendered();
            written = i + 1;
        }
        spaceChanged.notify_all();
        if (r.report) {
            outcome.report = r.report;
            break;
        }
        const GenerationRow& row = rows[static_cast<size_t>(i)];
        if (row.name.isEmpty()) continue;
        const QString target = targetInFolder(folder, row.name + ".jpg");
        if (target.isEmpty())
            outcome.failures << row.name + "：文件名无效";
        else if (!write(target, r.jpeg))
            outcome.failures << target + "：无法写入";
        else
            ++outcome.written;
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    spaceChanged.notify_all();
    for (std::thread& t : threads) t.join();
    if (progress && !outcome.cancelled && !outcome.report) progress(total, total);
    return outcome;
}
