#pragma once
// Recognise many pictures at once: add files and folders (drop, menu, keys,
// clipboard), recognise, export the list as CSV, save a fresh symbol for every
// recognised text.

#include "BatchCore.h"

#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>

class Dialogs;
class QLabel;
class QProgressDialog;
class QTableView;
class RenderChoice;
class TwoColumnModel;
struct StatusLine;

class BatchRecognizeWindow : public QWidget {
    Q_OBJECT
public:
    // Boxes and dialogs go through dialogs, owned by this window.
    BatchRecognizeWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent = nullptr);
    ~BatchRecognizeWindow() override;

    // The text a drop delivers: one path, or paths each followed by CR LF.
    void addDropped(const QString& dropped);
    void addDropped(const std::string& dropped); // file-system bytes
    // 添加文件… (Ctrl+O), 添加文件夹… (Ctrl+Shift+O), 粘贴 (Ctrl+V: files or
    // folders copied in a file manager), 删除 (Delete: the selected rows).
    void addFiles();
    void addFolder();
    void paste();
    void removeSelected();
    void recognizeAll();
    void clearList();
    void exportCsv();
    // Starts the worker that saves the symbols; a second one while it runs is refused.
    void saveSymbols();
    bool saving() const { return saving_; }
    // Waits for the worker, for tests and the end of the window.
    void waitForSave();
    RecognitionRows& rows() { return rows_; }
    QTableView* list() const { return list_; }
    bool hintVisible() const;
    // The status line: the last word of the window, and the row count.
    QString statusText() const;
    QString countText() const;

signals:
    void saveFinished();
    // From the worker, queued to this window's thread.
    void saveProgress(int done, int total);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addPaths(const std::vector<std::string>& paths);
    void rowsChanged();
    void showSaveProgress(int done, int total);
    void onSaveFinished(const BatchOutcome& outcome);

    std::unique_ptr<Dialogs> dialogs_;
    const RenderChoice& choice_;
    RecognitionRows rows_;
    TwoColumnModel* model_;
    QTableView* list_;
    QLabel* hint_;
    std::unique_ptr<StatusLine> status_;
    QProgressDialog* saveProgress_ = nullptr;
    std::thread worker_;
    std::atomic<bool> saving_{false};
    std::atomic<bool> cancelSave_{false};
};
