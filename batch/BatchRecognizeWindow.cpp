/*
 * Keeps a list of picture files and runs three jobs over it: recognition in a loop on the GUI
 * thread under a window-modal progress dialog, CSV export, and saving a symbol for each recognised
 * text on a worker thread. The model reads rows_ through callbacks, so every change is followed by
 * rowsChanged, which resets the model, refits the columns and updates the count. The worker
 * reports through the queued saveProgress signal and finishes by posting onSaveFinished to this
 * window's thread, which joins it. While it runs, saving_ refuses a second save, and cancelSave_
 * asks it to stop.
 */
#include "BatchRecognizeWindow.h"

#include "BatchTable.h"
#include "Canvas.h"
#include "Dialogs.h"
#include "FileCollector.h"
#include "Files.h"
#include "SettingsStore.h"
#include "History.h"
#include "Recognizer.h"
#include "RenderChoice.h"
#include "Text.h"
#include "VendorLibrary.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QVBoxLayout>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct BatchRecognizeWindowText {
    // Translation context for this file's texts.
    Q_DECLARE_TR_FUNCTIONS(BatchRecognizeWindowText)
};

// The window's size as first shown, and the least it can be made.
constexpr QSize kSize(602, 403);

// Upper- and lower-case extensions are both listed, and a second filter lets any file through.
QString pictureFilter() {
    return BatchRecognizeWindowText::tr(
        "图片 (*.jpg *.jpeg *.png *.gif *.tif *.tiff *.bmp *.webp *.JPG *.JPEG *.PNG "
        "*.GIF *.TIF *.TIFF *.BMP *.WEBP);;所有文件 (*)");
}

} // namespace

// The model's callbacks read rows_ each time the view asks, so the model holds no copy of the
// rows.
BatchRecognizeWindow::BatchRecognizeWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs.forWindow(this)), choice_(choice) {
    setWindowTitle(BatchRecognizeWindowText::tr("批量识别"));
    setMinimumSize(kSize);
    resize(kSize);
    model_ = new TwoColumnModel(
        {BatchRecognizeWindowText::tr("识别文本"), BatchRecognizeWindowText::tr("文件路径")},
        [this] { return rows_.size(); },
        [this](int row, int column) {
            // A row that at() does not give back shows as empty cells.
            const auto r = rows_.at(row);
            return r ? (column == 0 ? r->text : text::displayPath(r->path)) : QString();
        },
        this);
    // A failed row's reason is its text, so the tooltip shows it once, because
    // TwoColumnModel::data merges a reason that equals the cell.
    model_->setFailure([this](int row) {
        const auto r = rows_.at(row);
        return r && r->failed ? r->text : QString();
    });
    list_ = makeBatchList(this, "超级列表框1", model_);
    list_->setAccessibleName(BatchRecognizeWindowText::tr("要识别的文件"));
    list_->setAccessibleDescription(
        BatchRecognizeWindowText::tr("识别文本和文件路径；失败的行以红色显示，原因在提示中"));
    // The hint lies over the middle of the list, whatever its size.
    hint_ = new QLabel(BatchRecognizeWindowText::tr("请拖入文件"), list_->viewport());
    // Clicks pass through the hint to the list beneath it.
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setAlignment(Qt::AlignCenter);
    auto* hintLayout = new QVBoxLayout(list_->viewport());
    hintLayout->addWidget(hint_, 0, Qt::AlignCenter);

    // The four buttons are laid out in this order, with margin 21 and spacing 26; the returned
    // StatusLine holds the message and count labels.
    status_ = std::make_unique<StatusLine>(
        layOutBatchWindow(this, list_,
                          {{BatchRecognizeWindowText::tr("识别"), [this] { recognizeAll(); }},
                           {BatchRecognizeWindowText::tr("另存识别内容"), [this] { saveSymbols(); }},
                           {BatchRecognizeWindowText::tr("清空列表"), [this] { clearList(); }},
                           {BatchRecognizeWindowText::tr("导出表格"), [this] { exportCsv(); }}},
                          21, 26));

    // The same from the keyboard and from the list's context menu.
    connect(addWindowAction(this, BatchRecognizeWindowText::tr("添加文件…"), QKeySequence::Open),
            &QAction::triggered, this, &BatchRecognizeWindow::addFiles);
    // Each shortcut works only while focus is inside this window, as addWindowAction sets it.
    connect(addWindowAction(this, BatchRecognizeWindowText::tr("添加文件夹…"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
            &QAction::triggered, this, &BatchRecognizeWindow::addFolder);
    connect(addWindowAction(this, BatchRecognizeWindowText::tr("粘贴"), QKeySequence::Paste),
            &QAction::triggered, this, &BatchRecognizeWindow::paste);
    connect(addWindowAction(this, BatchRecognizeWindowText::tr("删除"), QKeySequence::Delete),
            &QAction::triggered, this, &BatchRecognizeWindow::removeSelected);
    connect(addWindowAction(this, BatchRecognizeWindowText::tr("关闭"), QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &QWidget::close);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The context menu offers the window's actions as they stand at this point, so this must
    // follow every addWindowAction call.
    list_->addActions(QWidget::actions());

    // The worker emits saveProgress from its own thread; the queued connection runs
    // showSaveProgress on this window's thread, where the dialog lives.
    connect(this, &BatchRecognizeWindow::saveProgress, this, &BatchRecognizeWindow::showSaveProgress,
            Qt::QueuedConnection);
    setAcceptDrops(true);
    status_->count->setText(
        BatchRecognizeWindowText::tr("共 0 行")); // the columns stay 50 pixels wide until rows come
}

BatchRecognizeWindow::~BatchRecognizeWindow() {
    // Asks a running save to stop after its current row, then joins, so the worker never outlives
    // rows_ or the window.
    cancelSave_ = true;
    waitForSave();
}

bool BatchRecognizeWindow::hintVisible() const { return !hint_->isHidden(); }

QString BatchRecognizeWindow::statusText() const { return status_->message->text(); }
QString BatchRecognizeWindow::countText() const { return status_->count->text(); }

void BatchRecognizeWindow::rowsChanged() {
    model_->refresh();
    FitColumnWidths(list_);
    // Example: 7 rows give "共 7 行".
    status_->count->setText(BatchRecognizeWindowText::tr("共 %1 行").arg(rows_.size()));
}

void BatchRecognizeWindow::addDropped(const QString& dropped) { addDropped(dropped.toStdString()); }

// The text is split into paths, and the list of paths goes the same way as files added by menu or
// clipboard.
void BatchRecognizeWindow::addDropped(const std::string& dropped) { addPaths(splitDropped(dropped)); }

void BatchRecognizeWindow::addPaths(const std::vector<std::string>& paths) {
    hint_->hide();
    // repaint draws at once, so the hint is gone before the collection, which runs synchronously,
    // begins.
    hint_->repaint();
    const CollectedPictures collected = collectPicturePaths(paths);
    rows_.appendPaths(collected.pictures);
    rowsChanged();
    // Paths that could not be read are reported in a box; pictures found alongside them are still
    // added.
    if (!collected.unreadable.empty()) dialogs_->information(unreadableMessage(collected.unreadable));
    // Example: 3 pictures and 2 other files give "已添加 3 个文件（2 个不是图片，未添加）".
    QString said = BatchRecognizeWindowText::tr("已添加 %1 个文件").arg(collected.pictures.size());
    if (collected.skipped > 0)
        said += BatchRecognizeWindowText::tr("（%1 个不是图片，未添加）").arg(collected.skipped);
    status_->message->setText(said);
}

void BatchRecognizeWindow::addFiles() {
    const QStringList chosen = dialogs_->openFiles(desktopFolder(), pictureFilter());
    if (chosen.isEmpty()) return;
    std::vector<std::string> paths;
    // encodeName gives file-system bytes, the same form a drop delivers.
    for (const QString& p : chosen) paths.push_back(QFile::encodeName(p).toStdString());
    addPaths(paths);
}

void BatchRecognizeWindow::addFolder() {
    const QString folder = dialogs_->chooseFolder(BatchRecognizeWindowText::tr("添加文件夹"), false);
    if (!folder.isEmpty()) addPaths({QFile::encodeName(folder).toStdString()});
}

void BatchRecognizeWindow::paste() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // With no clipboard data, or data without paths, the list is left as it is.
    const std::vector<std::string> paths = mime ? droppedFsPaths(mime) : std::vector<std::string>();
    if (paths.empty()) {
        status_->message->setText(BatchRecognizeWindowText::tr("剪贴板里没有文件或文件夹"));
        return;
    }
    addPaths(paths);
}

void BatchRecognizeWindow::removeSelected() {
    // Rows are mapped through the filter, so the right rows go even while only failed rows are
    // shown.
    const std::vector<int> selected = selectedSourceRows(list_);
    if (selected.empty()) return;
    rows_.remove(selected);
    rowsChanged();
    status_->message->setText(BatchRecognizeWindowText::tr("已删除 %1 行").arg(selected.size()));
}

// Only rows whose text is still empty are recognised, so pressing again skips rows already read.
void BatchRecognizeWindow::recognizeAll() {
    const int count = rows_.size();
    QProgressDialog progress(BatchRecognizeWindowText::tr("正在识别…"), BatchRecognizeWindowText::tr("取消"),
                             0, count, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // Fast runs finish before the dialog shows.
    progress.setMinimumDuration(500);
    bool cancelled = false;
    int tried = 0, found = 0; // for the history
    try {
        for (int i = 0; i < count; ++i) {
            // For a modal dialog setValue processes events, which is how a click on Cancel is seen
            // before the next row.
            progress.setValue(i);
            progress.setLabelText(BatchRecognizeWindowText::tr("正在识别 %1 / %2").arg(i + 1).arg(count));
            if (progress.wasCanceled()) {
                cancelled = true;
                break;
            }
            const auto row = rows_.at(i);
            if (row && row->text.isEmpty()) {
                const Recognition r = recognizeFile(row->path);
                // A code below 1 marks the row failed; 1 or more counts as found.
                rows_.setResult(i, r.text, r.code < 1);
                ++tried;
                found += r.code >= 1 ? 1 : 0;
            }
        }
    } catch (const LibraryUnavailable& e) {
        dialogs_->information(QString::fromUtf8(e.what()));
    }
    // History is written only when a file was tried; its folder is that of the list's first row,
    // whether or not that row was tried.
    if (tried > 0) {
        const auto first = rows_.at(0);
        const QString folder = first ? QFileInfo(text::displayPath(first->path)).absolutePath() : QString();
        recordInHistory(batchRunEntry(HistoryEntry::Kind::BatchRecognised, tried, found, folder));
    }
    // Reaching the maximum closes the dialog.
    progress.setValue(count);
    rowsChanged();
    int read = 0, failed = 0;
    // The counts cover every row, not just this run. Example: 5 rows, 3 with text, 1 failed and 1
    // empty give 3 successes and 1 failure.
    for (const RecognitionRow& r : rows_.all()) {
        if (r.failed)
            ++failed;
        else if (!r.text.isEmpty())
            ++read;
    }
    status_->message->setText((cancelled ? BatchRecognizeWindowText::tr("识别已取消：%1 个成功，%2 个失败")
                                         : BatchRecognizeWindowText::tr("识别完成：%1 个成功，%2 个失败"))
                                  .arg(read)
                                  .arg(failed));
}

void BatchRecognizeWindow::clearList() {
    rows_.clear();
    rowsChanged();
    status_->message->clear();
    hint_->show();
}

void BatchRecognizeWindow::exportCsv() {
    // The status changes only when a written path comes back.
    const QString written = exportCsvFile(*dialogs_, recognitionCsv(rows_.all()));
    if (!written.isEmpty())
        status_->message->setText(BatchRecognizeWindowText::tr("已导出：%1").arg(written));
}

void BatchRecognizeWindow::saveSymbols() {
    // A second save while the worker runs is refused.
    if (saving_) {
        dialogs_->information(BatchRecognizeWindowText::tr("正在另存识别内容，请等完成后再试"));
        return;
    }
    bool anyText = false;
    for (const RecognitionRow& r : rows_.all()) anyText = anyText || !r.text.isEmpty();
    if (!anyText) {
        dialogs_->information(BatchRecognizeWindowText::tr("还没有识别内容，请先按“识别”"));
        return;
    }
    const QString folder = dialogs_->chooseFolder(BatchRecognizeWindowText::tr("选择另存的目录"), false);
    if (folder.isEmpty()) {
        dialogs_->information(BatchRecognizeWindowText::tr("请选择保存路径"));
        return;
    }
    // A finished worker must be joined before worker_ is assigned again, because assigning to a
    // joinable std::thread terminates the program.
    if (worker_.joinable()) worker_.join();
    saving_ = true;
    cancelSave_ = false;
    saveProgress_ = new QProgressDialog(BatchRecognizeWindowText::tr("正在另存识别内容…"),
                                        BatchRecognizeWindowText::tr("取消"), 0, rows_.size(), this);
    saveProgress_->setWindowTitle(windowTitle());
    saveProgress_->setMinimumDuration(500);
    // Reaching the maximum must not close or reset the dialog; onSaveFinished closes it.
    saveProgress_->setAutoClose(false);
    saveProgress_->setAutoReset(false);
    // Cancel stops the worker after the row it is on.
    connect(saveProgress_, &QProgressDialog::canceled, this, [this] { cancelSave_ = true; });
    status_->message->setText(BatchRecognizeWindowText::tr("正在另存识别内容…"));
    // The worker reads rows_ and folder; the render choice is snapshotted whenever the saver asks.
    worker_ = std::thread([this, folder] {
        const BatchOutcome outcome = saveRecognisedSymbols(
            rows_, QFile::encodeName(folder).toStdString(), [this] { return choice_.snapshot(); },
            [this](int done, int total) {
                emit saveProgress(done, total);
                return !cancelSave_.load();
            },
            [](int s) { return loadLogoFile(SettingsStore::read(QStringLiteral("logo地址")), s); });
        // The outcome is copied into a call queued to this window's thread.
        QMetaObject::invokeMethod(this, [this, outcome] { onSaveFinished(outcome); }, Qt::QueuedConnection);
    });
}

void BatchRecognizeWindow::showSaveProgress(int done, int total) {
    // Progress arriving after the dialog is gone or cancelled is dropped.
    if (!saveProgress_ || saveProgress_->wasCanceled()) return;
    // The maximum follows the worker's total, which can differ from the row count given at
    // creation.
    saveProgress_->setMaximum(total);
    saveProgress_->setValue(done);
    saveProgress_->setLabelText(
        BatchRecognizeWindowText::tr("正在另存识别内容 %1 / %2").arg(done).arg(total));
}

void BatchRecognizeWindow::onSaveFinished(const BatchOutcome& outcome) {
    // The worker has posted this as its last act, so the join returns promptly.
    if (worker_.joinable()) worker_.join();
    saving_ = false;
    if (saveProgress_) {
        saveProgress_->close();
        // deleteLater, because this call can come while the dialog's own signals are still being
        // handled.
        saveProgress_->deleteLater();
        saveProgress_ = nullptr;
    }
    const QString head =
        outcome.cancelled ? BatchRecognizeWindowText::tr("另存已取消：已写入 %1 个文件").arg(outcome.written)
                          : BatchRecognizeWindowText::tr("另存完成：已写入 %1 个文件").arg(outcome.written);
    // Example: 12 failures list the first ten, then "……（共 12 个）".
    QStringList lines{outcome.failed() > 0
                          ? head + BatchRecognizeWindowText::tr("，%1 个未写入：").arg(outcome.failed())
                          : head};
    // The rows not written, the first ten by name, then why the rest stopped.
    lines << outcome.failures.mid(0, 10);
    if (outcome.failures.size() > 10)
        lines << BatchRecognizeWindowText::tr("……（共 %1 个）").arg(outcome.failures.size());
    if (!outcome.stopped.isEmpty()) lines << outcome.stopped;
    if (!outcome.mapping.isEmpty())
        lines << BatchRecognizeWindowText::tr("源文件与生成文件的对应：%1").arg(outcome.mapping);
    lines << outcome.unverifiedSummary();
    // The status line shows only the first line, while its tooltip and the box show all of them;
    // saveFinished comes last.
    status_->message->setText(lines.front());
    status_->message->setToolTip(lines.join("\n"));
    dialogs_->information(lines.join("\n"));
    emit saveFinished();
}

void BatchRecognizeWindow::waitForSave() {
    if (worker_.joinable()) worker_.join();
}

void BatchRecognizeWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void BatchRecognizeWindow::dropEvent(QDropEvent* event) {
    // The paths are joined into drop text and split again by addDropped, so drops take one path.
    const std::string dropped = droppedText(droppedFsPaths(event->mimeData()));
    event->acceptProposedAction();
    addDropped(dropped);
}

void BatchRecognizeWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizing re-caps the stored fitted widths to the new width without measuring the cells
    // again.
    CapColumnWidths(list_);
}
