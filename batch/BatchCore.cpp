#include "BatchCore.h"

#include "EncoderError.h"
#include "Files.h"
#include "ImageFiles.h"
#include "QrEncoder.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

void RecognitionRows::append(const QStringList& paths) {
    std::lock_guard lock(mutex_);
    for (const QString& p : paths) rows_.emplace_back(QString(), p);
}

void RecognitionRows::clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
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
    return std::any_of(rows_.begin(), rows_.end(), [&](const CsvRow& r) { return r.second == path; });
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
    QByteArray jpeg;
    std::optional<std::string> report;
};

} // namespace

BatchOutcome generateBatch(const std::vector<GenerationRow>& rows, const QString& folder, RenderSnapshot choice,
                           const QImage& logo, const Progress& progress) {
    BatchOutcome outcome;
    const int total = static_cast<int>(rows.size());
    // Enough rows per round to keep every core busy; few enough that memory
    // does not grow with the file.
    const int chunk = std::max(32, 32 * QThread::idealThreadCount());
    auto render = [&](int i) {
        const qr::DeferredReports deferred;
        Rendered r;
        try {
            const PictureBytes picture = qr::createQrPicture(text::toGb(rows[static_cast<size_t>(i)].content), "Q", 600, 600);
            r.jpeg = renderForSave(picture, choice.engine, choice.logoOn ? logo : QImage(), choice.logoSize);
        } catch (const qr::EncoderAbort& e) {
            r.report = e.report();
        }
        return r;
    };
    auto namedRows = [&](int start) {
        std::vector<int> indices;
        for (int i = start; i < std::min(total, start + chunk); ++i)
            if (!rows[static_cast<size_t>(i)].name.isEmpty()) indices.push_back(i);
        return indices;
    };
    // While one round is written in row order, the next is rendered.
    std::vector<int> current = namedRows(0);
    QFuture<Rendered> pending = QtConcurrent::mapped(current, render);
    for (int start = 0; start < total; start += chunk) {
        const std::vector<int> indices = std::move(current);
        const QList<Rendered> results = pending.results();
        if (start + chunk < total) {
            current = namedRows(start + chunk);
            pending = QtConcurrent::mapped(current, render);
        } else {
            pending = QFuture<Rendered>();
        }
        auto stop = [&] {
            pending.cancel();
            pending.waitForFinished();
        };
        if (progress && !progress(start, total)) {
            outcome.cancelled = true;
            stop();
            return outcome;
        }
        for (size_t k = 0; k < indices.size(); ++k) {
            const GenerationRow& row = rows[static_cast<size_t>(indices[k])];
            const Rendered& r = results[static_cast<qsizetype>(k)];
            if (r.report) {
                outcome.report = r.report;
                stop();
                return outcome;
            }
            const QString target = targetInFolder(folder, row.name + ".jpg");
            if (target.isEmpty())
                outcome.failures << row.name + "：文件名无效";
            else if (!write(target, r.jpeg))
                outcome.failures << target + "：无法写入";
            else
                ++outcome.written;
        }
    }
    if (progress) progress(total, total);
    return outcome;
}
