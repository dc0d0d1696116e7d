#pragma once
// The work of the two batch windows, without widgets: shared by the windows
// and the headless commands.

#include "Csv.h"
#include "RenderChoice.h"

#include <QSet>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The rows of batch recognition (recognised text, file path), readable from any
// thread. A row read after it has gone reads as nothing.
class RecognitionRows {
public:
    void append(const QStringList& paths);
    void clear();
    int size() const;
    std::optional<CsvRow> at(int index) const;
    void setText(int index, const QString& text);
    std::vector<CsvRow> all() const;
    // True when some row's path is exactly this one.
    bool hasPath(const QString& path) const;

private:
    mutable std::mutex mutex_;
    std::vector<CsvRow> rows_;
    QSet<QString> paths_; // so hasPath stays quick for thousands of rows
};

// The width a list column gets: 6 x L + 12 pixels, L the longest of the title
// and the texts in bytes of GB18030.
int fittedColumnWidth(const QString& title, const std::function<QString(int)>& text, int count);

// Reports progress (rows done, rows in all); false stops after the current row.
using Progress = std::function<bool(int done, int total)>;

struct BatchOutcome {
    int written = 0;
    QStringList failures;              // "path: reason", one per row not written
    std::optional<std::string> report; // an encoder report that stopped the run
    bool cancelled = false;
};

// Where a picture named `name` goes in folder: folder + "/" + name, or "" when
// the name is absolute or holds a ".." part (it would leave the folder) or a NUL.
QString targetInFolder(const QString& folder, const QString& name);

// "Save the recognised texts as symbols": for each row whose text is not empty
// and not one of the two skipped messages, the symbol (engine and logo as the
// snapshot says at that row) as a 500 x 500 JPEG named after the row's file
// with ".jpg" in place of its extension; a name that is a picture of the list
// gets "_qr" before ".jpg". An encoder report stops the run.
BatchOutcome saveRecognisedSymbols(const RecognitionRows& rows, const QString& folder,
                                   const std::function<RenderSnapshot()>& choice, const Progress& progress,
                                   const std::function<QImage(int)>& logo);

struct GenerationRow {
    QString name;
    QString content;
};

// "Generate and save": every row with a name becomes name + ".jpg" in folder,
// an engine-1 symbol placed and with the logo as `choice` says. Rows are encoded
// on every core and written in row order (a later row of the same name wins);
// an encoder report stops the run at its row, rows before it stay written.
// Progress is reported every 16 rows.
BatchOutcome generateBatch(const std::vector<GenerationRow>& rows, const QString& folder, RenderSnapshot choice,
                           const QImage& logo, const Progress& progress);
