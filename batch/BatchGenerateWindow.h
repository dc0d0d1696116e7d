#pragma once
// One symbol picture per row of a CSV of file names and contents.

#include "BatchCore.h"

#include <QWidget>
#include <memory>

class Dialogs;
class QTableView;
class RenderChoice;
class TwoColumnModel;
struct StatusLine;

class BatchGenerateWindow : public QWidget {
    Q_OBJECT
public:
    // Boxes and dialogs go through dialogs, owned by this window.
    BatchGenerateWindow(Dialogs& dialogs, const RenderChoice& choice, QWidget* parent = nullptr);
    ~BatchGenerateWindow() override;

    void chooseAndImport();
    // Appends the rows of the CSV at path (the header line is skipped).
    void importFile(const QString& path);
    void generateAll();
    // "生成标签页…": every row as a label of one A4 PDF chosen in the save
    // dialog, 4 x 6 a page with cut marks, captioned by the 标注 column
    // when the rows have one, else by their content.
    void generateSheet();
    void exportTemplate();
    void clearList();
    const std::vector<GenerationRow>& rows() const { return rows_; }
    QTableView* list() const { return list_; }
    // The status line: the last word of the window, and the row count.
    QString statusText() const;
    QString countText() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rowsChanged();

    std::unique_ptr<Dialogs> dialogs_;
    const RenderChoice& choice_;
    std::vector<GenerationRow> rows_;
    std::vector<QString> failed_;    // per row: why the last 生成另存 did not write it ("" when it did)
    std::set<files::FileId> inputs_; // the imported files: never replaced by an output
    QString lastCsv_;                // the last file imported, for the history
    TwoColumnModel* model_;
    QTableView* list_;
    std::unique_ptr<StatusLine> status_;
};

// Largest CSV file an import reads.
inline constexpr std::size_t kMaxImportBytes = 256u * 1024 * 1024;

// What an import of a CSV file gives: its rows (each with its line) and what
// it has to say about the lines it could not take as they stand.
struct ImportedCsv {
    std::vector<GenerationRow> rows;
    int unclosedQuotes = 0;
    QStringList notes; // importNotes, and the rows without a file name by line
};

// The CSV file at path read, or nothing when it cannot be read.
std::optional<ImportedCsv> readGenerationCsv(const QString& path);
