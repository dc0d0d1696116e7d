#pragma once
// One symbol picture per row of a CSV of file names and contents.

#include "BatchCore.h"

#include <QWidget>

class Dialogs;
class QTableView;
class RenderChoice;
class TwoColumnModel;

class BatchGenerateWindow : public QWidget {
    Q_OBJECT
public:
    BatchGenerateWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent = nullptr);

    void chooseAndImport();
    // Appends the rows of the CSV at path (the header line is skipped).
    void importFile(const QString& path);
    void generateAll();
    void exportTemplate();
    void clearList();
    const std::vector<GenerationRow>& rows() const { return rows_; }
    QTableView* list() const { return list_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Dialogs& dialogs_;
    const RenderChoice& choice_;
    std::vector<GenerationRow> rows_;
    std::set<files::FileId> inputs_; // the imported files: never replaced by an output
    QString lastCsv_;                // the last file imported, for the history
    TwoColumnModel* model_;
    QTableView* list_;
};

// Largest CSV file an import reads.
inline constexpr std::size_t kMaxImportBytes = 256u * 1024 * 1024;

// The rows of a CSV file, or nothing when it cannot be read; the number of
// lines whose quote was never closed goes to *unclosedQuotes.
std::optional<std::vector<GenerationRow>> readGenerationCsv(const QString& path, int* unclosedQuotes = nullptr);
