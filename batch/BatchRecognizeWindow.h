#pragma once
// Recognise many pictures at once: drop files and folders, recognise, export
// the list as CSV, save a fresh symbol for every recognised text.

#include "BatchCore.h"

#include <QWidget>
#include <thread>

class Dialogs;
class QLabel;
class QTableView;
class RenderChoice;
class TwoColumnModel;

class BatchRecognizeWindow : public QWidget {
    Q_OBJECT
public:
    BatchRecognizeWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent = nullptr);
    ~BatchRecognizeWindow() override;

    // The text a drop delivers: one path, or paths each followed by CR LF.
    void addDropped(const QString& dropped);
    void addDropped(const std::string& dropped); // file-system bytes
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

signals:
    void saveFinished();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onSaveFinished(const BatchOutcome& outcome);

    Dialogs& dialogs_;
    const RenderChoice& choice_;
    RecognitionRows rows_;
    TwoColumnModel* model_;
    QTableView* list_;
    QLabel* hint_;
    std::thread worker_;
    std::atomic<bool> saving_{false};
};
