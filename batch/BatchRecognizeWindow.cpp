#include "BatchRecognizeWindow.h"

#include "BatchTable.h"
#include "Canvas.h"
#include "Dialogs.h"
#include "EncoderError.h"
#include "FileCollector.h"
#include "Files.h"
#include "History.h"
#include "Recognizer.h"
#include "Text.h"
#include "RenderChoice.h"
#include "VendorLibrary.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>

namespace {

QPushButton* button(QWidget* parent, const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    b->setGeometry(place);
    return b;
}
} // namespace

BatchRecognizeWindow::BatchRecognizeWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), choice_(choice) {
    setWindowTitle(QStringLiteral("批量识别"));
    setFixedSize(602, 403);
    model_ = new TwoColumnModel(
        {QStringLiteral("识别文本"), QStringLiteral("文件路径")}, [this] { return rows_.size(); },
        [this](int row, int column) {
            const auto r = rows_.at(row);
            return r ? (column == 0 ? r->text : text::displayPath(r->path)) : QString();
        },
        this);
    list_ = makeBatchList(this, "超级列表框1", model_);
    list_->setGeometry(21, 12, 560, 312);
    hint_ = new QLabel(QStringLiteral("请拖入文件"), this);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setGeometry(21 + 230, 12 + 144, 100, 24);
    connect(button(this, QStringLiteral("识别"), {21, 344, 120, 32}), &QPushButton::clicked, this,
            &BatchRecognizeWindow::recognizeAll);
    connect(button(this, QStringLiteral("另存识别内容"), {167, 344, 120, 32}), &QPushButton::clicked, this,
            &BatchRecognizeWindow::saveSymbols);
    connect(button(this, QStringLiteral("清空列表"), {313, 344, 120, 32}), &QPushButton::clicked, this,
            &BatchRecognizeWindow::clearList);
    connect(button(this, QStringLiteral("导出表格"), {459, 344, 120, 32}), &QPushButton::clicked, this,
            &BatchRecognizeWindow::exportCsv);
    setAcceptDrops(true);
}

BatchRecognizeWindow::~BatchRecognizeWindow() { waitForSave(); }

bool BatchRecognizeWindow::hintVisible() const { return !hint_->isHidden(); }

void BatchRecognizeWindow::addDropped(const QString& dropped) { addDropped(dropped.toStdString()); }

void BatchRecognizeWindow::addDropped(const std::string& dropped) {
    hint_->hide();
    hint_->repaint();
    rows_.appendPaths(collectPicturePaths(splitDropped(dropped)).pictures);
    model_->refresh();
    FitColumnWidths(list_);
}

void BatchRecognizeWindow::recognizeAll() {
    const int count = rows_.size();
    QProgressDialog progress(QStringLiteral("正在识别…"), QStringLiteral("取消"), 0, count, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    int tried = 0, found = 0; // for the history
    try {
        for (int i = 0; i < count; ++i) {
            progress.setValue(i);
            progress.setLabelText(QStringLiteral("正在识别 %1 / %2").arg(i + 1).arg(count));
            if (progress.wasCanceled()) break;
            const auto row = rows_.at(i);
            if (row && row->text.isEmpty()) {
                const Recognition r = recognizeFileAt(row->path);
                rows_.setText(i, r.text);
                ++tried;
                found += r.code >= 1 ? 1 : 0;
            }
        }
    } catch (const LibraryUnavailable& e) {
        dialogs_.information(QString::fromUtf8(e.what()));
    }
    if (tried > 0) {
        const auto first = rows_.at(0);
        const QString folder = first ? QFileInfo(text::displayPath(first->path)).absolutePath() : QString();
        recordInHistory(batchRunEntry(HistoryEntry::Kind::BatchRecognised, tried, found, folder));
    }
    progress.setValue(count);
    model_->refresh();
    FitColumnWidths(list_);
}

void BatchRecognizeWindow::clearList() {
    rows_.clear();
    model_->refresh();
    hint_->show();
}

void BatchRecognizeWindow::exportCsv() {
    exportCsvFile(dialogs_, recognitionCsv(rows_.all()));
}

void BatchRecognizeWindow::saveSymbols() {
    if (saving_) {
        dialogs_.information(QStringLiteral("正在另存识别内容，请等完成后再试"));
        return;
    }
    const QString folder = dialogs_.chooseFolder(QStringLiteral("选择另存的目录"), false);
    if (folder.isEmpty()) {
        dialogs_.information(QStringLiteral("请选择保存路径"));
        return;
    }
    if (worker_.joinable()) worker_.join();
    saving_ = true;
    worker_ = std::thread([this, folder] {
        const BatchOutcome outcome = saveRecognisedSymbols(
            rows_, folder.toStdString(), [this] { return choice_.snapshot(); }, nullptr,
            [](int s) { return loadLogo(s); });
        QMetaObject::invokeMethod(this, [this, outcome] { onSaveFinished(outcome); }, Qt::QueuedConnection);
    });
}

void BatchRecognizeWindow::onSaveFinished(const BatchOutcome& outcome) {
    if (worker_.joinable()) worker_.join();
    saving_ = false;
    if (outcome.report) dialogs_.error(qr::kReportTitle, QString::fromStdString(*outcome.report));
    if (outcome.failed() > 0)
        dialogs_.information(QStringLiteral("%1 个文件未能保存：\n").arg(outcome.failed()) +
                             outcome.summary().join("\n"));
    if (!outcome.unverified.isEmpty()) dialogs_.information(outcome.unverifiedSummary().join("\n"));
    emit saveFinished();
}

void BatchRecognizeWindow::waitForSave() {
    if (worker_.joinable()) worker_.join();
}

void BatchRecognizeWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void BatchRecognizeWindow::dropEvent(QDropEvent* event) {
    const std::string dropped = droppedText(droppedFsPaths(event->mimeData()));
    event->acceptProposedAction();
    addDropped(dropped);
}
