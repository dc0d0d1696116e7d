// The label sheet of batch generation: rows become labels on pages of the
// right count, each symbol sits in its cell with its caption under it and
// never under the caption, and every symbol reads back from the page as
// pdftoppm renders it at 300 DPI. A sheet that cannot be made writes nothing.

#include "PlainReaders.h"
#include "SheetBatch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Yields copies of the rows in order, then nullopt on every later call. The rows are captured by
// value, so the source outlives the caller's vector. The position lives in a shared_ptr, so copies
// of the callable advance together.
RowSource rowsOf(const std::vector<GenerationRow>& rows) {
    auto next = std::make_shared<size_t>(0);
    return [rows, next]() -> std::optional<GenerationRow> {
        if (*next >= rows.size()) return std::nullopt;
        return rows[(*next)++];
    };
}

// Row i gets the name "n<i>", a URL ending in its number padded to five digits (i = 7 gives
// ".../00007"), i + 1 as its third field, and a caption padded to four digits.
std::vector<GenerationRow> labels(int count) {
    std::vector<GenerationRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("n%1").arg(i), QStringLiteral("https://example.com/asset/%1").arg(i, 5, 10, QChar('0')),
                        i + 1, QStringLiteral("资产 A-%1").arg(i, 4, 10, QChar('0'))});
    return rows;
}

int pdfPages(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromUtf8(p.readAllStandardOutput()));
    // Gives -1 when pdfinfo prints no "Pages:" line, for example when it cannot run, so the
    // page-count check fails instead of passing.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page `page` (1 and up) as pdftoppm renders it at 300 DPI, in grey.
QImage renderedPage(const QString& path, int page) {
    // With -singlefile, pdftoppm writes stem.png with no page suffix, so each call overwrites the
    // page rendered before it.
    const QString stem = path + QStringLiteral(".page");
    QProcess::execute("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", "-f", QString::number(page), "-l",
                                   QString::number(page), path, stem});
    return QImage(stem + ".png").convertToFormat(QImage::Format_Grayscale8);
}

QRect pixels(const QRectF& points) {
    // Points become 300 DPI pixels at 300/72 ≈ 4.17 per point, so 72 pt becomes 300 px.
    // toAlignedRect rounds outward, so the area covers the whole rectangle.
    const double s = 300.0 / 72;
    return QRectF(points.topLeft() * s, points.size() * s).toAlignedRect();
}

bool anyDark(const QImage& grey, const QRect& area) {
    // The area is clipped to the image, and a pixel below 128 counts as dark. An area wholly off
    // the image reads as not dark.
    for (int y = std::max(0, area.top()); y <= std::min(grey.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(grey.width() - 1, area.right()); ++x)
            if (grey.constScanLine(y)[x] < 128) return true;
    return false;
}

struct SheetCase {
    int rows;
    int columns, down;
    // columns by down is the grid of one page, and pages is the page count expected for that many
    // rows.
    int pages;
};

TEST(LabelSheet, RowsBecomePagesAndEveryLabelReadsBackInItsCell) {
    // 24 rows fill a 4 by 6 page exactly, and 25 rows spill one label onto a second page. 7 rows
    // on a 3 by 2 grid (6 per page) also need 2 pages.
    const std::vector<SheetCase> cases{{1, 4, 6, 1}, {24, 4, 6, 1}, {25, 4, 6, 2}, {7, 3, 2, 2}};
    QTemporaryDir dir;
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows on %2x%3").arg(c.rows).arg(c.columns).arg(c.down).toStdString());
        SheetRequest request;
        request.layout.columns = c.columns;
        request.layout.rows = c.down;
        const std::vector<GenerationRow> rows = labels(c.rows);
        const QString path = dir.filePath(QStringLiteral("sheet-%1-%2x%3.pdf").arg(c.rows).arg(c.columns).arg(c.down));
        const BatchOutcome outcome = generateSheet(rowsOf(rows), c.rows, path.toStdString(), request, {});
        EXPECT_EQ(outcome.written, c.rows);
        EXPECT_TRUE(outcome.failures.isEmpty() && outcome.unverified.isEmpty() && outcome.stopped.isEmpty())
            << outcome.stopped.toStdString();
        EXPECT_EQ(pdfPages(path), c.pages);
        LabelSheet geometry(request.layout, request.style, true);
        for (int page = 1; page <= c.pages; ++page) {
            const QImage grey = renderedPage(path, page);
            ASSERT_FALSE(grey.isNull());
            const int perPage = request.layout.perPage();
            for (int i = 0; i < perPage; ++i) {
                // Slot 0 of page 2 on a 24-per-page layout is row 24.
                const int row = (page - 1) * perPage + i;
                const LabelPlace at = geometry.place(i);
                // Inside its cell, the caption under the symbol.
                const QRectF room = at.cell.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
                EXPECT_TRUE(room.contains(at.square) && room.contains(at.caption));
                EXPECT_LE(at.square.bottom(), at.caption.top() + 1e-9);
                // With 25 rows, slots 1 to 23 of page 2 must stay blank.
                if (row >= c.rows) {
                    EXPECT_FALSE(anyDark(grey, pixels(at.cell))) << "an empty cell is blank";
                    continue;
                }
                const std::string text = rows[static_cast<size_t>(row)].content.toStdString();
                const QImage cell = grey.copy(pixels(at.square));
                EXPECT_TRUE(zxingReads(cell, text)) << row;
                EXPECT_TRUE(zbarReads(cell, text)) << row;
                // The caption area is trimmed by 2 px at the top and bottom, so rounding at a
                // neighbouring edge is not taken for caption ink.
                EXPECT_TRUE(anyDark(grey, pixels(at.caption).adjusted(0, 2, 0, -2))) << "caption of row " << row;
                // The symbol's quiet zone keeps clear of the caption: its last
                // module row and the rows below it are light at the edges.
                const QRect quiet = pixels(at.square);
                // The strip is 18 px tall, ending 2 px above the square's bottom and 2 px in from
                // each side. At 300 DPI that is about 1.5 mm, where only the light quiet zone may
                // show.
                EXPECT_FALSE(anyDark(grey, QRect(quiet.left() + 2, quiet.bottom() - 20, quiet.width() - 4, 18)))
                    << "caption over the quiet zone of row " << row;
            }
        }
    }
}

TEST(LabelSheet, ASheetThatCannotBeMadeWritesNothing) {
    QTemporaryDir dir;
    struct Bad {
        const char* what;
        SheetLayout layout;
        const char* says;
    };
    SheetLayout tooDense;
    tooDense.columns = 50;
    tooDense.rows = 50;
    SheetLayout tooLarge;
    // The default layout's cell cannot hold an 80 mm symbol, and 50 by 50 cells on a page fall
    // below the minimum cell size.
    tooLarge.symbolMm = 80;
    const Bad cases[] = {{"cells under 5 mm", tooDense, "不足 5 毫米"}, {"a symbol larger than its cell", tooLarge, "放不进"}};
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.what);
        SheetRequest request;
        request.layout = b.layout;
        // The same path serves both cases, so the check that the file does not exist covers each
        // one in turn.
        const QString path = dir.filePath("bad.pdf");
        const BatchOutcome outcome = generateSheet(rowsOf(labels(3)), 3, path.toStdString(), request, {});
        EXPECT_TRUE(outcome.stopped.contains(QString::fromUtf8(b.says))) << outcome.stopped.toStdString();
        EXPECT_EQ(outcome.written, 0);
        EXPECT_FALSE(QFile::exists(path));
    }
    // Nothing at all may remain in the folder, hidden files included, so no temporary outlives a
    // refused sheet.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary left";
    // A row the encoder refuses fails alone; the others are written.
    std::vector<GenerationRow> rows = labels(3);
    // 3000 characters are more than the encoder accepts. Rows n1 and n3 are still written.
    rows[1].content = QString(3000, 'x');
    SheetRequest request;
    const BatchOutcome outcome = generateSheet(rowsOf(rows), 3, dir.filePath("some.pdf").toStdString(), request, {});
    EXPECT_EQ(outcome.written, 2);
    ASSERT_EQ(outcome.failures.size(), 1);
    // The row number 3 matches the third field that labels gives n2.
    EXPECT_TRUE(outcome.failures[0].startsWith(QStringLiteral("第 3 行（n2）"))) << outcome.failures[0].toStdString();
}

// Batch pictures in every format and look: named by their format, read back
// from what a viewer shows (rsvg-convert, pdftoppm), with their captions.
TEST(BatchLooks, EveryFormatReadsBackUnderItsName) {
    QTemporaryDir dir;
    const std::vector<GenerationRow> rows = labels(3);
    struct LookCase {
        SymbolFormat format;
        CaptionSource captions;
        const char* dark;
        // pixels is the width expected of the raster outputs. SVG and PDF are checked only through
        // their rendering.
        int pixels;
    } cases[] = {{SymbolFormat::Png, CaptionSource::Column, "#0d47a1", 300},
                 {SymbolFormat::Jpeg, CaptionSource::Content, "#000000", 640},
                 {SymbolFormat::Bmp, CaptionSource::None, "#4a148c", 500},
                 {SymbolFormat::Svg, CaptionSource::Column, "#1b5e20", 400},
                 {SymbolFormat::Pdf, CaptionSource::Column, "#000000", 500}};
    for (const LookCase& c : cases) {
        const QString ext = formatExtension(c.format);
        SCOPED_TRACE(ext.toStdString());
        BatchLook look;
        look.format = c.format;
        look.captions = c.captions;
        look.style.dark = QColor(c.dark);
        look.pixels = c.pixels;
        const QString folder = dir.filePath(ext);
        QDir().mkpath(folder);
        const BatchOutcome outcome = generateBatch(rows, folder, RenderSnapshot{}, QImage(), {}, {}, true, look);
        EXPECT_EQ(outcome.written, 3);
        EXPECT_TRUE(outcome.failures.isEmpty() && outcome.unverified.isEmpty());
        for (const GenerationRow& row : rows) {
            // Each file is named after its row plus formatExtension, inside a folder of its own
            // for each format.
            const QString path = folder + "/" + row.name + "." + ext;
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            QString picture = path;
            // SVG is rasterised on white by rsvg-convert, and PDF by pdftoppm at 300 DPI. Either
            // way the PNG sits beside the file as path + ".png".
            if (c.format == SymbolFormat::Svg) {
                QProcess::execute("rsvg-convert", {"-b", "white", "-o", path + ".png", path});
                picture += ".png";
            } else if (c.format == SymbolFormat::Pdf) {
                QProcess::execute("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", path, path});
                picture += ".png";
            }
            const QImage grey = QImage(picture).convertToFormat(QImage::Format_Grayscale8);
            ASSERT_FALSE(grey.isNull());
            EXPECT_TRUE(zxingReads(grey, row.content.toStdString()));
            EXPECT_TRUE(zbarReads(grey, row.content.toStdString()));
            // A caption makes the picture taller than wide.
            if (c.format != SymbolFormat::Svg && c.format != SymbolFormat::Pdf) {
                EXPECT_EQ(grey.width(), c.pixels);
                // With captions, 3 rows of Png at 300 px must be taller than wide. Bmp has no
                // captions, so its picture must not be taller.
                EXPECT_EQ(grey.height() > grey.width(), c.captions != CaptionSource::None);
            }
        }
    }
}

} // namespace
