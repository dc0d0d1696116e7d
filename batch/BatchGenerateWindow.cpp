#include "BatchGenerateWindow.h"

#include "BatchTable.h"
#include "Canvas.h"
#include "Dialogs.h"
#include "EncoderError.h"
#include "Files.h"
#include "History.h"
#include "RenderChoice.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>

namespace {
} // namespace

std::optional<std::vector<GenerationRow>> readGenerationCsv(const QString& path, int* unclosedQuotes) {
    auto import = CsvImport::open(path.toStdString(), {}, kMaxImportBytes);
    if (!import) return std::nullopt;
    std::vector<GenerationRow> rows;
    while (auto row = import->next()) rows.push_back({row->first, row->second});
    if (unclosedQuotes) *unclosedQuotes = import->unclosedQuotes();
    return rows;
}

BatchGenerateWindow::BatchGenerateWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), choice_(choice) {
    setWindowTitle(QStringLiteral("批量生成"));
    setFixedSize(558, 379);
    model_ = new TwoColumnModel(
        {QStringLiteral("文件名"), QStringLiteral("生成内容")}, [this] { return static_cast<int>(rows_.size()); },
        [this](int row, int column) {
            const GenerationRow& r = rows_[static_cast<size_t>(row)];
            return column == 0 ? r.name : r.content;
        },
        this);
    list_ = makeBatchList(this, "超级列表框4", model_);
    list_->setGeometry(15, 12, 528, 280);
    const QStringList captions{QStringLiteral("导入文件"), QStringLiteral("生成另存"), QStringLiteral("导出模板"),
                               QStringLiteral("清空")};
    const std::function<void()> actions[] = {[this] { chooseAndImport(); }, [this] { generateAll(); },
                                             [this] { exportTemplate(); }, [this] { clearList(); }};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(captions[i]);
        b->setGeometry(15 + i * 136, 316, 120, 32);
        connect(b, &QPushButton::clicked, this, actions[i]);
    }
    setAcceptDrops(true);
}

void BatchGenerateWindow::chooseAndImport() {
    const QString path = dialogs_.openFile(desktopFolder());
    if (path.isEmpty()) {
        dialogs_.information(QStringLiteral("请选择文件"));
        return;
    }
    importFile(path);
}

void BatchGenerateWindow::importFile(const QString& path) {
    int unclosed = 0;
    const auto rows = readGenerationCsv(path, &unclosed);
    dialogs_.information(QStringLiteral("默认跳过第一行，请注意数据不要从第一行开始"));
    if (unclosed > 0)
        dialogs_.information(QStringLiteral("有 %1 行的引号没有配对，这些行的字段已在行尾结束，请检查表格").arg(unclosed));
    if (rows) {
        lastCsv_ = path; // named in the history with the run
        rows_.insert(rows_.end(), rows->begin(), rows->end());
        if (auto id = files::fileId(path.toStdString())) inputs_.insert(*id);
    }
    model_->refresh();
    FitColumnWidths(list_);
}

void BatchGenerateWindow::generateAll() {
    const QString folder = dialogs_.chooseFolder(QStringLiteral("选择另存的目录"), false);
    if (folder.isEmpty()) {
        dialogs_.information(QStringLiteral("请选择保存路径"));
        return;
    }
    const RenderSnapshot choice = choice_.snapshot();
    const QImage logo = choice.logoOn ? loadLogo(choice.logoSize) : QImage();
    const int total = static_cast<int>(rows_.size());
    QProgressDialog progress(QStringLiteral("正在生成…"), QStringLiteral("取消"), 0, total, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const BatchOutcome outcome = generateBatch(
        rows_, folder, choice, logo,
        [&](int done, int all) {
            progress.setValue(done);
            progress.setLabelText(QStringLiteral("已生成 %1 / %2").arg(done).arg(all));
            return !progress.wasCanceled();
        },
        inputs_);
    progress.close();
    recordInHistory(batchRunEntry(HistoryEntry::Kind::BatchGenerated, total, outcome.written, folder, lastCsv_));
    if (outcome.report) {
        dialogs_.error(qr::kReportTitle, QString::fromStdString(*outcome.report));
    } else if (outcome.cancelled) {
        dialogs_.information(QStringLiteral("已取消：已生成 %1 个文件").arg(outcome.written));
    } else {
        // Pictures that do not read back are named in the closing message.
        const QStringList unverified = outcome.unverifiedSummary();
        dialogs_.information(unverified.isEmpty() ? QStringLiteral("生成完成")
                                                  : QStringLiteral("生成完成\n") + unverified.join("\n"));
    }
    if (outcome.failed() > 0)
        dialogs_.information(QStringLiteral("%1 个文件未能保存：\n").arg(outcome.failed()) +
                             outcome.summary().join("\n"));
}

void BatchGenerateWindow::exportTemplate() {
    exportCsvFile(dialogs_, templateCsv());
}

void BatchGenerateWindow::clearList() {
    rows_.clear();
    inputs_.clear();
    lastCsv_.clear();
    model_->refresh();
}

void BatchGenerateWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void BatchGenerateWindow::dropEvent(QDropEvent* event) {
    // The dropped text is taken as one path, as the window has always done.
    const QString dropped = droppedText(droppedPaths(event->mimeData()));
    event->acceptProposedAction();
    importFile(dropped);
}
