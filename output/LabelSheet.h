#pragma once
// A label sheet: one PDF of A4 or Letter pages, each a grid of columns x rows
// labels (a symbol with its caption under it), with cut marks in the page
// margins at every cell edge. Pages are written as they are made, so a sheet
// of any length costs the memory of one page. Each label can be checked as a
// reader meets it printed: its cell drawn at 300 DPI the way the page draws it,
// and read back.

#include "ByteMatrix.h"
#include "SymbolStyle.h"

#include <QRectF>
#include <memory>
#include <optional>
#include <string_view>

class QIODevice;
class QPdfWriter;
class QPainter;

struct SheetLayout {
    PdfPage paper = PdfPage::A4; // A4 or Letter
    int columns = 4, rows = 6;   // labels across and down a page, 1 .. 50
    double marginMm = 10;        // from the page's edge to the grid
    double gapMm = 5;            // between cells, across and down
    double symbolMm = 0;         // the symbol's side (quiet zone included); 0: as large as a cell holds
    bool cutMarks = true;

    int perPage() const { return columns * rows; }
};

// Where a label goes on its page, in points from the page's top-left corner.
struct LabelPlace {
    QRectF cell;    // the label's cell
    QRectF square;  // the symbol, quiet zone included
    QRectF caption; // the caption line under it; empty without captions
};

// The resolution labels are checked at.
inline constexpr int kSheetCheckDpi = 300;

class LabelSheet {
public:
    // style: colours, quiet zone and caption font of every label (its caption
    // text is not used: each label brings its own); withCaptions leaves room
    // for a caption line under every symbol.
    LabelSheet(const SheetLayout& layout, const SymbolStyle& style, bool withCaptions);
    ~LabelSheet();
    LabelSheet(const LabelSheet&) = delete;
    LabelSheet& operator=(const LabelSheet&) = delete;

    // Why the layout cannot be printed (a grid larger than the page, cells
    // under 5 mm, a symbol larger than its cell); "" when it can.
    QString problem() const;
    // The place of the label at `index` on its page (0 .. perPage - 1).
    LabelPlace place(int index) const;
    QSizeF pagePoints() const;

    // Starts the PDF on out (open for writing); false when it cannot.
    bool begin(QIODevice* out, const QString& title);
    // Draws the next label (a new page when the last is full); with check, the
    // label as printed at 300 DPI read back against gb (the bytes encoded) at
    // level.
    std::optional<SymbolCheck> add(const qr::ByteMatrix& matrix, const QString& caption, bool check,
                                   std::string_view gb = {}, char level = 'Q');
    // Ends the last page and the file; false when writing failed.
    bool end();
    int labels() const { return labels_; }
    int pages() const;

private:
    void drawCutMarks();

    SheetLayout layout_;
    SymbolStyle style_;
    bool captions_;
    QSizeF page_;
    QSizeF cell_;
    double side_ = 0;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    int labels_ = 0;
};
