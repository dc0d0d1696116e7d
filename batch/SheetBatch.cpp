/*
 * Builds one label-sheet PDF from batch rows. It first checks that the layout is printable and
 * that the target is not one of the inputs, then opens a pending file. A PendingDevice streams the
 * PDF writer's bytes into that file. Each named row is encoded and added as a label; rows the
 * encoder refuses fail alone. The file is published only when the disk and PDF writer succeeded,
 * the run was not cancelled and at least one label exists.
 */
#include "SheetBatch.h"

#include "EncoderError.h"
#include "QrEncoder.h"
#include "Reasons.h"
#include "Text.h"

#include <QCoreApplication>
#include <QIODevice>

namespace {

// Gives the free functions of this file a tr() translation context.
struct SheetBatchText {
    Q_DECLARE_TR_FUNCTIONS(SheetBatchText)
};

// The PDF's bytes straight into the pending file, as the writer makes them.
class PendingDevice : public QIODevice {
public:
    // Opened write-only at once so the writer can write to it; sequential, because bytes are only
    // appended.
    explicit PendingDevice(files::PendingFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A failed append answers -1, which QIODevice treats as a write error.
    qint64 writeData(const char* data, qint64 size) override {
        return file_.append(std::string_view(data, static_cast<size_t>(size))) ? size : -1;
    }

private:
    files::PendingFile& file_;
};

QString reasonOf(int error) { return reasons::fromErrno(error); }

} // namespace

BatchOutcome generateSheet(const RowSource& rows, int total, const std::string& path, const SheetRequest& request,
                           const Progress& progress, const std::set<files::FileId>& inputs) {
    BatchOutcome outcome;
    const QString shownPath = text::displayPath(path);
    LabelSheet sheet(request.layout, request.style, request.captions != CaptionSource::None);
    if (const QString problem = sheet.problem(); !problem.isEmpty()) {
        outcome.stopped = problem;
        return outcome;
    }
    // The target is compared with the inputs by file id, not by path text.
    if (const auto id = files::fileId(path); id && inputs.count(*id)) {
        outcome.stopped = SheetBatchText::tr("%1：不能替换正在读取的文件").arg(shownPath);
        return outcome;
    }
    files::PendingFile file(path);
    if (!file.status()) {
        outcome.stopped = SheetBatchText::tr("%1：%2").arg(shownPath, reasonOf(file.status().error));
        return outcome;
    }
    PendingDevice device(file);
    if (!sheet.begin(&device, SheetBatchText::tr("二维码标签"))) {
        outcome.stopped = SheetBatchText::tr("%1：无法生成 PDF").arg(shownPath);
        return outcome;
    }
    const qr::DeferredReports deferred;
    // encodeSymbol takes the level as a string: 'Q' becomes "Q".
    const std::string level(1, request.level);
    int read = 0;
    while (auto row = rows()) {
        // Progress is asked before rows 0, 16, 32 and so on; a false answer cancels the run.
        if (progress && read % 16 == 0 && !progress(read, total)) {
            outcome.cancelled = true;
            break;
        }
        // Every row read counts, unnamed ones too, so failedRows holds positions among all rows. A
        // row with no line number is labelled by index + 1, so the third row becomes 3.
        const int index = read++;
        if (row->name.isEmpty()) continue;
        const QString label = rowLabel(row->line > 0 ? row->line : index + 1, row->name);
        const std::string gb = text::toGb(row->content);
        try {
            const qr::QrCode code = qr::encodeSymbol(gb, level);
            const QString caption = request.captions == CaptionSource::Content  ? row->content
                                    : request.captions == CaptionSource::Column ? row->caption
                                                                                : QString();
            const std::optional<SymbolCheck> check = sheet.add(code.matrix, caption, request.verify, gb, request.level);
            // A label that fails its check stays on the sheet and is only listed as unverified.
            if (check && !check->passes()) outcome.unverified << SheetBatchText::tr("%1：%2").arg(label, check->warning());
        } catch (const qr::EncoderAbort& e) {
            outcome.failures << SheetBatchText::tr("%1：%2").arg(label, encoderRefusal(row->content, e.report()));
            outcome.failedRows.push_back(index);
            ++outcome.refused;
        }
        if (!file.status()) break; // the disk failed: said below
    }
    // The sheet is ended even after a break or cancel, and the file's status is read after it,
    // since ending may still write.
    const bool ended = sheet.end();
    if (!file.status() || !ended) {
        outcome.stopped = file.status() ? SheetBatchText::tr("%1：无法生成 PDF").arg(shownPath)
                                        : SheetBatchText::tr("%1：%2").arg(shownPath, reasonOf(file.status().error));
        // A run that stops reports no unverified labels.
        outcome.unverified.clear();
        return outcome;
    }
    if (outcome.cancelled) return outcome; // nothing is published
    // With every row unnamed or refused, no empty PDF is published.
    if (sheet.labels() == 0) {
        outcome.stopped = SheetBatchText::tr("%1：没有可以生成的行").arg(shownPath);
        return outcome;
    }
    const files::WriteStatus status = file.publish(true);
    if (!status) {
        outcome.stopped = SheetBatchText::tr("%1：%2").arg(shownPath, reasonOf(status.error));
        outcome.unverified.clear();
        return outcome;
    }
    outcome.written = sheet.labels();
    // A last call with read of read marks the run complete.
    if (progress) progress(read, read);
    return outcome;
}
