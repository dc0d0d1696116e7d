/*
 * The batch-generation window collects name and content rows from CSV files, chosen or dropped,
 * and shows them in a two-column list. It writes each row as a picture into a chosen folder
 * through generateBatch, or all rows into one PDF sheet through the free generateSheet. Rows from
 * each import are appended to rows_, and failed_ runs parallel to it, holding each row's failure
 * text for the list's red rows and tips. inputs_ holds the identities of the imported CSVs so that
 * a run never replaces them, and lastCsv_ names the latest import in the history. Any change to
 * rows_ must be followed by rowsChanged, so that failed_ and the model catch up.
 */
#include "BatchGenerateWindow.h"

#include "BatchTable.h"
#include "Canvas.h"
#include "Dialogs.h"
#include "Files.h"
#include "History.h"
#include "RenderChoice.h"
#include "SheetBatch.h"
#include "SettingsStore.h"

#include <QAction>
#include <QCoreApplication>
#include <algorithm>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct BatchGenerateWindowText {
    Q_DECLARE_TR_FUNCTIONS(BatchGenerateWindowText)
};

// The window's size as first shown, and the least it can be made.
constexpr QSize kSize(558, 379);

} // namespace

// Reads a whole CSV up to kMaxImportBytes, or gives nothing when it cannot be opened. Each row
// keeps its line in the file and its third field as the caption.
std::optional<ImportedCsv> readGenerationCsv(const QString& path) {
    auto import = CsvImport::open(QFile::encodeName(path).toStdString(), {}, kMaxImportBytes);
    if (!import) return std::nullopt;
    ImportedCsv csv;
    std::vector<int> unnamed;
    int unnamedCount = 0;
    while (auto row = import->next()) {
        csv.rows.push_back({row->first, row->second, import->line(), import->third()});
        // Rows without a name are still kept, to be skipped when generating. The count takes every
        // such row, but only the lines of the first kNamedLines of them are listed in the note.
        if (row->first.isEmpty() && ++unnamedCount <= static_cast<int>(CsvImport::kNamedLines))
            unnamed.push_back(import->line());
    }
    csv.unclosedQuotes = import->unclosedQuotes();
    csv.notes = importNotes(*import);
    if (unnamedCount > 0)
        csv.notes << BatchGenerateWindowText::tr("有 %1 行没有文件名，生成时跳过（%2）")
                         .arg(unnamedCount)
                         .arg(lineNumbers(unnamed, unnamedCount));
    return csv;
}

// The model reads rows_ and failed_ on demand through these lambdas, so both must stay in step
// with what the list is told by refresh.
BatchGenerateWindow::BatchGenerateWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs.forWindow(this)), choice_(choice) {
    setWindowTitle(BatchGenerateWindowText::tr("批量生成"));
    setMinimumSize(kSize);
    resize(kSize);
    model_ = new TwoColumnModel(
        {BatchGenerateWindowText::tr("文件名"), BatchGenerateWindowText::tr("生成内容")},
        [this] { return static_cast<int>(rows_.size()); },
        [this](int row, int column) {
            const GenerationRow& r = rows_[static_cast<size_t>(row)];
            return column == 0 ? r.name : r.content;
        },
        this);
    model_->setFailure([this](int row) {
        // An index past failed_ reads as no failure, so the model never reads outside it.
        return static_cast<size_t>(row) < failed_.size() ? failed_[static_cast<size_t>(row)] : QString();
    });
    list_ = makeBatchList(this, "超级列表框4", model_);
    list_->setAccessibleName(BatchGenerateWindowText::tr("要生成的行"));
    list_->setAccessibleDescription(
        BatchGenerateWindowText::tr("导入的文件名和生成内容；失败的行以红色显示，原因在提示中"));
    status_ = std::make_unique<StatusLine>(
        layOutBatchWindow(this, list_,
                          {{BatchGenerateWindowText::tr("导入文件"), [this] { chooseAndImport(); }},
                           {BatchGenerateWindowText::tr("生成另存"), [this] { generateAll(); }},
                           {BatchGenerateWindowText::tr("导出模板"), [this] { exportTemplate(); }},
                           {BatchGenerateWindowText::tr("清空"), [this] { clearList(); }}},
                          15, 16));
    // The same from the keyboard and from the list's context menu.
    connect(addWindowAction(this, BatchGenerateWindowText::tr("导入文件…"), QKeySequence::Open),
            &QAction::triggered, this, &BatchGenerateWindow::chooseAndImport);
    // Sheet generation has no button; it is reached only by Ctrl+P or the list's context menu.
    connect(addWindowAction(this, BatchGenerateWindowText::tr("生成标签页…"), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &BatchGenerateWindow::generateSheet);
    connect(addWindowAction(this, BatchGenerateWindowText::tr("关闭"), QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &QWidget::close);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // This copies the window's actions as they stand now; an action added to the window later
    // would not appear in the context menu.
    list_->addActions(QWidget::actions());
    setAcceptDrops(true);
    status_->count->setText(
        BatchGenerateWindowText::tr("共 0 行")); // the columns stay 50 pixels wide until rows come
}

BatchGenerateWindow::~BatchGenerateWindow() = default;

QString BatchGenerateWindow::statusText() const { return status_->message->text(); }
QString BatchGenerateWindow::countText() const { return status_->count->text(); }

void BatchGenerateWindow::rowsChanged() {
    // Resizing keeps the failure texts of the rows already there and gives new rows an empty text,
    // so each row has its slot.
    failed_.resize(rows_.size());
    model_->refresh();
    FitColumnWidths(list_);
    status_->count->setText(BatchGenerateWindowText::tr("共 %1 行").arg(rows_.size()));
}

void BatchGenerateWindow::chooseAndImport() {
    const QString path = dialogs_->openFile(desktopFolder(), csvFilter());
    if (path.isEmpty()) {
        dialogs_->information(BatchGenerateWindowText::tr("请选择文件"));
        return;
    }
    importFile(path);
}

void BatchGenerateWindow::importFile(const QString& path) {
    const auto csv = readGenerationCsv(path);
    // This notice is shown on every import, before the result is checked, so it also appears when
    // the file cannot be read.
    dialogs_->information(BatchGenerateWindowText::tr("默认跳过第一行，请注意数据不要从第一行开始"));
    if (!csv) {
        status_->message->setText(BatchGenerateWindowText::tr("无法读取 %1").arg(path));
        return;
    }
    // What could not be taken as it stands, by line, in one box.
    if (!csv->notes.isEmpty()) dialogs_->information(csv->notes.join("\n"));
    lastCsv_ = path; // named in the history with the run
    // Imports add up: a second file's rows follow the first's rather than replacing them.
    rows_.insert(rows_.end(), csv->rows.begin(), csv->rows.end());
    // The CSV is protected from being overwritten only when its identity can be read.
    if (auto id = files::fileId(QFile::encodeName(path).toStdString())) inputs_.insert(*id);
    rowsChanged();
    status_->message->setText(BatchGenerateWindowText::tr("已导入 %1 行").arg(csv->rows.size()));
    status_->message->setToolTip(csv->notes.join("\n"));
}

void BatchGenerateWindow::generateAll() {
    const QString folder = dialogs_->chooseFolder(BatchGenerateWindowText::tr("选择另存的目录"), false);
    if (folder.isEmpty()) {
        dialogs_->information(BatchGenerateWindowText::tr("请选择保存路径"));
        return;
    }
    const RenderSnapshot choice = choice_.snapshot();
    // Without the logo option the logo is an empty image and no logo file is read.
    const QImage logo =
        choice.logoOn ? loadLogoFile(SettingsStore::read(QStringLiteral("logo地址")), choice.logoSize) : QImage();
    const int total = static_cast<int>(rows_.size());
    QProgressDialog progress(BatchGenerateWindowText::tr("正在生成…"), BatchGenerateWindowText::tr("取消"), 0,
                             total, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The run uses the default verification and the default look; when the lambda returns false
    // after a cancel, the batch stops after the current row.
    const BatchOutcome outcome = generateBatch(
        rows_, folder, choice, logo,
        [&](int done, int all) {
            progress.setValue(done);
            progress.setLabelText(BatchGenerateWindowText::tr("已生成 %1 / %2").arg(done).arg(all));
            return !progress.wasCanceled();
        },
        inputs_);
    progress.close();
    recordInHistory(batchRunEntry(HistoryEntry::Kind::BatchGenerated, total, outcome.written, folder, lastCsv_));
    // failedRows[k] is the row of failures[k], and both bounds are checked. For example,
    // failedRows {2, 5} with two failures fill failed_[2] and failed_[5] and leave every other row
    // blank.
    failed_.assign(rows_.size(), QString());
    for (size_t k = 0; k < outcome.failedRows.size() && k < static_cast<size_t>(outcome.failures.size()); ++k)
        if (static_cast<size_t>(outcome.failedRows[k]) < failed_.size())
            failed_[static_cast<size_t>(outcome.failedRows[k])] = outcome.failures[static_cast<qsizetype>(k)];
    model_->refresh();
    int unnamed = 0;
    // Unnamed rows are counted from the list itself, as the outcome does not count them; the count
    // is left out after a cancel, since the run may not have reached them.
    for (const GenerationRow& r : rows_) unnamed += r.name.isEmpty() ? 1 : 0;
    QString head = outcome.cancelled
                       ? BatchGenerateWindowText::tr("已取消：已生成 %1 个文件").arg(outcome.written)
                       : BatchGenerateWindowText::tr("生成完成：已生成 %1 个文件").arg(outcome.written);
    if (outcome.failed() > 0) head += BatchGenerateWindowText::tr("，%1 个失败").arg(outcome.failed());
    if (unnamed > 0 && !outcome.cancelled)
        head += BatchGenerateWindowText::tr("，%1 个没有文件名而跳过").arg(unnamed);
    QStringList lines{head};
    // The failed rows by line, then those that may not scan.
    lines << outcome.failures.mid(0, 10);
    // With more than 10 failures, the box shows the first 10 and then one line giving the total.
    if (outcome.failures.size() > 10)
        lines << BatchGenerateWindowText::tr("……（共 %1 行，勾选“只显示失败的行”可查看）")
                     .arg(outcome.failures.size());
    if (!outcome.stopped.isEmpty()) lines << outcome.stopped;
    lines << outcome.unverifiedSummary();
    status_->message->setText(head);
    status_->message->setToolTip(lines.join("\n"));
    dialogs_->information(lines.join("\n"));
}

void BatchGenerateWindow::generateSheet() {
    if (rows_.empty()) {
        status_->message->setText(BatchGenerateWindowText::tr("列表中没有行：请先导入文件"));
        return;
    }
    QString path = dialogs_->saveFile(desktopFolder(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) {
        dialogs_->information(BatchGenerateWindowText::tr("请输入文件名"));
        return;
    }
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    SheetRequest request;
    // Captions come from the third column when any row has one; otherwise every label is captioned
    // with its content.
    const bool column = std::any_of(rows_.begin(), rows_.end(), [](const GenerationRow& r) { return !r.caption.isEmpty(); });
    request.captions = column ? CaptionSource::Column : CaptionSource::Content;
    QProgressDialog progress(BatchGenerateWindowText::tr("正在生成…"), BatchGenerateWindowText::tr("取消"), 0, static_cast<int>(rows_.size()), this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The sheet pulls rows one at a time through this counter, which returns nothing once all of
    // rows_ has been given.
    size_t next = 0;
    const BatchOutcome outcome = ::generateSheet(
        [&]() -> std::optional<GenerationRow> {
            if (next >= rows_.size()) return std::nullopt;
            return rows_[next++];
        },
        static_cast<int>(rows_.size()), QFile::encodeName(path).toStdString(), request,
        [&](int done, int) {
            progress.setValue(done);
            return !progress.wasCanceled();
        },
        inputs_);
    progress.close();
    QStringList lines;
    // A stop outranks a cancel, which outranks success; failures and unverified rows are listed
    // only for a saved sheet.
    if (!outcome.stopped.isEmpty()) {
        lines << BatchGenerateWindowText::tr("保存失败：%1").arg(outcome.stopped);
    } else if (outcome.cancelled) {
        lines << BatchGenerateWindowText::tr("已取消：标签页未保存");
    } else {
        lines << BatchGenerateWindowText::tr("已保存标签页：%1（%2 个标签）").arg(path).arg(outcome.written);
        if (outcome.failed() > 0) lines << outcome.failures.mid(0, 10);
        lines << outcome.unverifiedSummary();
    }
    status_->message->setText(lines.first());
    status_->message->setToolTip(lines.join("\n"));
    // The box appears when there is more than the head line to show, and always after a stop.
    if (lines.size() > 1 || !outcome.stopped.isEmpty()) dialogs_->information(lines.join("\n"));
}

void BatchGenerateWindow::exportTemplate() {
    // The status changes only when a path comes back from the export.
    const QString written = exportCsvFile(*dialogs_, templateCsv());
    if (!written.isEmpty()) status_->message->setText(BatchGenerateWindowText::tr("已导出：%1").arg(written));
}

void BatchGenerateWindow::clearList() {
    rows_.clear();
    failed_.clear();
    // Forgetting the inputs means a later run may write over a CSV that was imported before the
    // clear.
    inputs_.clear();
    rowsChanged();
    status_->message->clear();
    lastCsv_.clear();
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

void BatchGenerateWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base class resizes first, so the column widths are capped against the new size.
    CapColumnWidths(list_);
}
