// 高级 > 更多生成选项…: the options change what 生成 draws and 保存 writes,
// every format reads back, the dialog says when colours lack contrast, and
// the options are remembered; with the defaults the window draws as before.

#include "MainWindowFixture.h"
#include "PlainReaders.h"
#include "SymbolOptionsDialog.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The file as a viewer shows it on white paper, in grey: pictures as they
// are, svg through rsvg-convert, pdf through pdftoppm at 300 DPI.
QImage shownGrey(const QString& path) {
    // svg and pdf files are first turned into pictures by external tools; each writes path +
    // ".png", pdftoppm because -singlefile adds .png to the given output prefix.
    QString picture = path;
    if (path.endsWith(".svg") || path.endsWith(".pdf")) {
        const QStringList args = path.endsWith(".svg")
                                     ? QStringList{"rsvg-convert", "-b", "white", "-o", path + ".png", path}
                                     : QStringList{"pdftoppm", "-r", "300", "-png", "-singlefile", path, path};
        // A tool that is missing or fails yields a null image, which readsAs counts as unreadable.
        if (QProcess::execute(args.first(), args.mid(1)) != 0) return {};
        picture = path + ".png";
    }
    const QImage image(picture);
    if (image.isNull()) return {};
    // Drawing onto opaque white paper makes transparent areas read as white, as on a printed page,
    // before the greyscale step both decoders receive.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, image);
    return paper.convertToFormat(QImage::Format_Grayscale8);
}

bool readsAs(const QImage& grey, const QString& text) {
    // Both decoders must find exactly the given text; a null picture counts as not read.
    return !grey.isNull() && zxingReads(grey, text.toStdString()) && zbarReads(grey, text.toStdString());
}

} // namespace

TEST_F(MainWindowTest, SymbolOptionsDrawAndSaveEveryFormat) {
    SymbolOptions o;
    o.level = 'H';
    o.margin = 2;
    o.dark = QColor("#0d47a1");
    o.light = QColor("#fffde7");
    o.caption = SymbolOptions::Caption::Text;
    o.captionText = QStringLiteral("资产 A-7");
    o.size = SymbolOptions::Size::Print;
    o.millimetres = 30;
    o.dpi = 300;
    // Level H, a margin of 2, blue on pale yellow, a text caption and a 30 mm print size at 300
    // DPI are all set away from the defaults so each one shows in the output.
    window->setSymbolOptions(o);
    const QString text = QStringLiteral("PRINT 选项");
    window->setContent(text);
    ASSERT_TRUE(window->generateSymbol());
    // The canvas shows the colours and reads back.
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFu) << "the canvas around the symbol is white";
    EXPECT_TRUE(readsAs(window->canvas().convertToFormat(QImage::Format_Grayscale8), text));
    bool dark = false, light = false;
    // Every canvas pixel is scanned for exact matches, so each colour must appear unblended at
    // least once.
    for (int y = 0; y < kCanvasSide; ++y)
        for (int x = 0; x < kCanvasSide; ++x) {
            dark |= pixel(x, y) == 0x0d47a1u;
            light |= pixel(x, y) == 0xfffde7u;
        }
    EXPECT_TRUE(dark && light);
    // Each format is saved through the scripted dialog's answer and must exist, decode as the same
    // text when viewed on white, and report success in the status line.
    for (const char* name : {"o.png", "o.jpg", "o.bmp", "o.svg", "o.pdf"}) {
        SCOPED_TRACE(name);
        dialogs.answer(run.file(name));
        window->saveWithDialog();
        ASSERT_TRUE(QFile::exists(run.file(name)));
        EXPECT_TRUE(readsAs(shownGrey(run.file(name)), text));
        EXPECT_TRUE(window->statusText().startsWith(QStringLiteral("已保存："))) << window->statusText().toStdString();
        if (QString(name).endsWith("png")) {
            // 30 mm at 300 DPI: 354 pixels for the symbol, its caption under it.
            const QSize size = QImageReader(run.file(name)).size();
            // 30 / 25.4 × 300 gives 354.3, so the width is exactly 354 pixels.
            EXPECT_EQ(size.width(), 354);
            EXPECT_GT(size.height(), 354);
        }
    }
    // Remembered: a new window starts with them.
    window.reset();
    // The new window gets the same scripted dialogs and must start with the options set on the one
    // just destroyed.
    window = std::make_unique<MainWindow>(&dialogs);
    EXPECT_EQ(window->symbolOptions(), o);
}

TEST_F(MainWindowTest, DefaultOptionsDrawAsBeforeAndSaveVectorFormats) {
    window->setContent("PLAIN");
    ASSERT_TRUE(window->generateSymbol());
    const QImage before = window->canvas().copy();
    // Setting default-constructed options must reproduce the earlier canvas pixel for pixel.
    window->setSymbolOptions(SymbolOptions{});
    ASSERT_TRUE(window->generateSymbol());
    EXPECT_EQ(window->canvas(), before);
    // With default options the svg and pdf files must read back as well.
    for (const char* name : {"plain.svg", "plain.pdf"}) {
        dialogs.answer(run.file(name));
        window->saveWithDialog();
        EXPECT_TRUE(readsAs(shownGrey(run.file(name)), "PLAIN")) << name;
    }
}

TEST_F(MainWindowTest, InvertedAndWeakColoursAreSaid) {
    // Each case gives the colours, whether the light colour is transparent, and the warning
    // expected; an empty warning means a plain ratio line and an empty status.
    struct Case {
        const char* dark;
        const char* light;
        bool transparent;
        const char* says; // in the dialog's line and the status line
    } cases[] = {
        {"#000000", "#ffffff", false, ""},
        {"#aaaaaa", "#ffffff", false, "低于 3:1"},
        {"#ffffff", "#1b5e20", false, "部分扫描器无法识别反色二维码"},
        {"#ffeb3b", "#000000", true, "低于 3:1"}, // on white paper
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dark) + " on " + c.light);
        SymbolOptions o;
        o.dark = QColor(c.dark);
        o.light = QColor(c.light);
        o.transparent = c.transparent;
        // A dialog built from the options must return them unchanged through options(), and its
        // contrast line is taken before generating.
        SymbolOptionsDialog dialog(o);
        EXPECT_EQ(dialog.options(), o);
        const QString line = dialog.contrastText();
        window->setSymbolOptions(o);
        window->setContent("COLOURS");
        ASSERT_TRUE(window->generateSymbol());
        // The same warning must appear both in the dialog's line and in the window's status after
        // generating.
        if (*c.says) {
            EXPECT_TRUE(line.contains(QString::fromUtf8(c.says))) << line.toStdString();
            EXPECT_TRUE(window->statusText().contains(QString::fromUtf8(c.says))) << window->statusText().toStdString();
        } else {
            // Black on white gives the line starting 对比度 21.0:1 and no status warning.
            EXPECT_TRUE(line.startsWith(QStringLiteral("对比度 21.0:1"))) << line.toStdString();
            EXPECT_TRUE(window->statusText().isEmpty()) << window->statusText().toStdString();
        }
    }
}

TEST_F(MainWindowTest, TheOptionsAreInTheAdvancedMenu) {
    // The action is found by its object name, so renaming the object breaks this lookup even if
    // the menu text stays.
    QAction* more = window->findChild<QAction*>("更多生成选项");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("更多生成选项…"));
}
