/*
 * Lays out and writes a PDF label sheet in points. The constructor turns the millimetre layout
 * into page, cell and symbol sizes once. place maps a label's index to its cell, square and
 * caption box, and problem reports a layout that cannot be printed. begin opens the writer and
 * painter, add draws labels in order and starts a new page each time the grid fills, and end
 * closes the file. add can also redraw a label's cell at kSheetCheckDpi and read it back.
 */
#include "LabelSheet.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace {

struct LabelSheetText {
    Q_DECLARE_TR_FUNCTIONS(LabelSheetText)
};

constexpr double kPoints = 72 / 25.4; // points a millimetre
// The caption line's height over the symbol's side, as layoutSymbol makes it
// with the caption's size left to it.
constexpr double kCaptionShare = 1.6 / 12;

// Letter picks the Letter page; every other PdfPage value gives A4.
QPageSize pageSizeOf(PdfPage paper) { return QPageSize(paper == PdfPage::Letter ? QPageSize::Letter : QPageSize::A4); }

} // namespace

LabelSheet::LabelSheet(const SheetLayout& layout, const SymbolStyle& style, bool withCaptions)
    : layout_(layout), style_(style), captions_(withCaptions) {
    page_ = pageSizeOf(layout.paper).size(QPageSize::Point);
    const double margin = layout.marginMm * kPoints, gap = layout.gapMm * kPoints;
    // Columns and rows are clamped to 1 here only to keep the division sound; problem() still
    // reports them. Example: A4 (595.3 x 841.9 pt) with 10 mm margins, 5 mm gaps and 4 x 6 labels
    // gives cells of 124.0 x 119.1 pt, about 43.8 x 42.0 mm.
    const int columns = std::max(1, layout.columns), rows = std::max(1, layout.rows);
    cell_ = QSizeF((page_.width() - 2 * margin - (columns - 1) * gap) / columns,
                   (page_.height() - 2 * margin - (rows - 1) * gap) / rows);
    // A caption of fixed size takes 1.6 times that size off the height. A caption sized by
    // layoutSymbol grows with the side, so the height is divided by 1 + kCaptionShare instead: in
    // the example above, side = min(124.0, 119.1 / 1.133) = 105.0 pt, about 37.1 mm.
    const double captionPart = !withCaptions ? 0
                               : style.captionSize > 0 ? 1.6 * style.captionSize
                                                       : 0;
    const double share = withCaptions && style.captionSize <= 0 ? kCaptionShare : 0;
    side_ = layout.symbolMm > 0 ? layout.symbolMm * kPoints
                                : std::min(cell_.width(), (cell_.height() - captionPart) / (1 + share));
}

LabelSheet::~LabelSheet() {
    // Ends a painter that is still active, so the PDF is closed even when end() was never called.
    if (painter_ && painter_->isActive()) painter_->end();
}

QString LabelSheet::problem() const {
    if (layout_.columns < 1 || layout_.rows < 1 || layout_.columns > 50 || layout_.rows > 50)
        return LabelSheetText::tr("每页的行数和列数须在 1 到 50 之间");
    if (cell_.width() < 5 * kPoints || cell_.height() < 5 * kPoints)
        return LabelSheetText::tr("页边距和间距太大：每个标签不足 5 毫米");
    // The caption's part is reserved the same way the constructor reserves it. The 1e-6 allowance
    // keeps a side computed to fill the cell exactly from failing by rounding.
    const double captionPart = !captions_ ? 0 : style_.captionSize > 0 ? 1.6 * style_.captionSize : side_ * kCaptionShare;
    if (side_ > cell_.width() + 1e-6 || side_ + captionPart > cell_.height() + 1e-6)
        return LabelSheetText::tr("二维码边长 %1 毫米放不进 %2 × %3 毫米的标签")
            .arg(QString::number(layout_.symbolMm, 'f', 1), QString::number(cell_.width() / kPoints, 'f', 1),
                 QString::number(cell_.height() / kPoints, 'f', 1));
    return {};
}

QSizeF LabelSheet::pagePoints() const { return page_; }

LabelPlace LabelSheet::place(int index) const {
    // The index is split by the stored columns and rows, which problem() keeps at 1 .. 50. An
    // index past one page lands on the matching place of the grid.
    const int column = index % layout_.columns, row = index / layout_.columns % layout_.rows;
    const double margin = layout_.marginMm * kPoints, gap = layout_.gapMm * kPoints;
    LabelPlace p;
    p.cell = QRectF(margin + column * (cell_.width() + gap), margin + row * (cell_.height() + gap), cell_.width(),
                    cell_.height());
    SymbolStyle style = style_;
    // A one-space caption only makes layoutSymbol reserve the caption box. place lays out a
    // 21-module symbol; add lays out again with the real matrix width.
    style.caption = captions_ ? QStringLiteral(" ") : QString();
    const SymbolLayout l = layoutSymbol(21, style, side_, false);
    // The symbol is centred across the cell and starts at its top edge.
    const QPointF origin(p.cell.left() + (p.cell.width() - side_) / 2, p.cell.top());
    p.square = l.square.translated(origin);
    if (captions_) p.caption = l.captionBox.translated(origin);
    return p;
}

// Whole pages, rounded up: 25 labels at 24 a page give 24 / 24 + 1 = 2 pages.
int LabelSheet::pages() const { return labels_ == 0 ? 0 : (labels_ - 1) / layout_.perPage() + 1; }

bool LabelSheet::begin(QIODevice* out, const QString& title) {
    writer_ = std::make_unique<QPdfWriter>(out);
    writer_->setCreator(QStringLiteral("qrtool"));
    writer_->setTitle(title);
    writer_->setResolution(72); // one unit a point
    // Zero page margins put the painter's origin at the page's corner, so the point coordinates
    // from place() land where they were computed.
    if (!writer_->setPageSize(pageSizeOf(layout_.paper)) || !writer_->setPageMargins(QMarginsF(0, 0, 0, 0)))
        return false;
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) return false;
    // The first page's cut marks are drawn here; add draws them for each later page.
    drawCutMarks();
    return true;
}

void LabelSheet::drawCutMarks() {
    if (!layout_.cutMarks) return;
    // Short lines in the page margins, in line with every cell edge; none
    // inside the grid, so no mark touches a label.
    const double margin = layout_.marginMm * kPoints;
    // Marks stop a little before the grid. With 10 mm margins, length = min(17.0, 17.0) = 17.0 pt
    // and from = 28.3 - 17.0 - 2.8 = 8.5 pt, so each mark runs from 3 mm to 9 mm off the page
    // edge.
    const double length = std::min(margin * 0.6, 6 * kPoints), from = margin - length - std::min(margin * 0.2, kPoints);
    if (length <= 0) return;
    painter_->save();
    painter_->setPen(QPen(QColor(0, 0, 0), 0.25));
    for (int c = 0; c < layout_.columns; ++c) {
        // The first row's cells give every column edge, and the first column's cells give every
        // row edge.
        const QRectF cell = place(c).cell;
        for (double x : {cell.left(), cell.right()}) {
            painter_->drawLine(QPointF(x, from), QPointF(x, from + length));
            painter_->drawLine(QPointF(x, page_.height() - from), QPointF(x, page_.height() - from - length));
        }
    }
    for (int r = 0; r < layout_.rows; ++r) {
        const QRectF cell = place(r * layout_.columns).cell;
        for (double y : {cell.top(), cell.bottom()}) {
            painter_->drawLine(QPointF(from, y), QPointF(from + length, y));
            painter_->drawLine(QPointF(page_.width() - from, y), QPointF(page_.width() - from - length, y));
        }
    }
    painter_->restore();
}

std::optional<SymbolCheck> LabelSheet::add(const qr::ByteMatrix& matrix, const QString& caption, bool check,
                                           std::string_view gb, char level) {
    if (!painter_) return std::nullopt;
    // When the index wraps back to 0 after the first label, the last page is full.
    const int index = labels_ % layout_.perPage();
    if (labels_ > 0 && index == 0) {
        writer_->newPage();
        drawCutMarks();
    }
    ++labels_;
    const LabelPlace at = place(index);
    SymbolStyle style = style_;
    style.caption = captions_ ? caption : QString();
    const SymbolLayout layout = layoutSymbol(matrix.width(), style, side_, false);
    paintSymbol(*painter_, matrix, style, layout, at.square.topLeft());
    if (!check) return std::nullopt;
    // The cell as the page shows it at 300 DPI: the same drawing, scaled.
    const double scale = kSheetCheckDpi / 72.0;
    // scale is 300 / 72 ≈ 4.17, so a 124.0 pt cell becomes ceil(516.7) = 517 pixels wide.
    QImage shown(static_cast<int>(std::ceil(at.cell.width() * scale)), static_cast<int>(std::ceil(at.cell.height() * scale)),
                 QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaling and then moving by the cell's corner replays the page drawing, so the cell fills
        // the picture.
        p.scale(scale, scale);
        p.translate(-at.cell.topLeft());
        paintSymbol(p, matrix, style, layout, at.square.topLeft());
    }
    SymbolLayout inCell = layout;
    const QPointF offset = (at.square.topLeft() - at.cell.topLeft()) * scale;
    inCell.square = QRectF(offset, layout.square.size() * scale);
    return checkStyledPicture(shown, inCell, style, gb, level);
}

bool LabelSheet::end() {
    if (!painter_) return false;
    // Ending the painter finishes the last page and the file. The writer is then dropped, so a
    // second call returns false.
    const bool ended = painter_->end();
    painter_.reset();
    writer_.reset();
    return ended;
}
