// `qrtool encode` for print: every option in every format is read back by a
// plain reader from what another program draws of the file (rsvg-convert for
// svg, pdftoppm for pdf), the pdf page is the size asked for, the svg's path
// covers exactly the dark modules, and colours with too little contrast are
// flagged.

#include "PlainReaders.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// QRTOOL_BINARY_DIR comes from the build and places the binary beside the test.
const QString kQrtool = QStringLiteral(QRTOOL_BINARY_DIR "/qrtool");

struct Outcome {
    int status = -1;
    QByteArray out, err;
};

// Removes locale overrides and QT_QPA_PLATFORM and sets LANG to zh_CN.UTF-8, so the messages
// matched below come out in that language. Closing stdin lets a program that reads input see its
// end. A crash or a timeout after 120 s yields status -1.
Outcome run(const QString& dir, const QString& program, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("LANG", "zh_CN.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// The file as another program shows it, in grey on white: pictures as they
// are, svg drawn by rsvg-convert, pdf by pdftoppm at 300 DPI.
QImage shown(const QString& dir, const QString& name) {
    // svg and pdf files are first rendered to name + ".png" in the same directory. Any other file
    // is read as it is.
    QString picture = dir + "/" + name;
    if (name.endsWith(".svg")) {
        if (run(dir, "rsvg-convert", {"-b", "white", "-o", name + ".png", name}).status != 0) return {};
        picture += ".png";
    } else if (name.endsWith(".pdf")) {
        if (run(dir, "pdftoppm", {"-r", "300", "-png", "-singlefile", name, name}).status != 0) return {};
        picture += ".png";
    }
    QImage image(picture);
    if (image.isNull()) return {};
    // Drawing onto white paper gives transparent backgrounds the light colour a reader needs
    // before the image is turned to grey.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        p.drawImage(0, 0, image);
    }
    return paper.convertToFormat(QImage::Format_Grayscale8);
}

// pdfinfo's "Page size: W x H pts".
QSizeF pageSize(const QString& dir, const QString& name) {
    const Outcome info = run(dir, "pdfinfo", {name});
    // With no match this returns an empty QSizeF of (-1, -1), which then fails the page
    // comparisons.
    const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(QString::fromUtf8(info.out));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// inverted marks light-on-dark output, which is inverted before reading and must come with a
// warning.
struct FormatCase {
    const char* what;
    QStringList options;
    QString file;
    bool inverted = false;
    QSizeF page; // pdf: the page in points; empty for others
};

TEST(PrintFormats, EveryOptionInEveryFormatReadsBack) {
    const QString text = QStringLiteral("资产 A-0042 https://example.com/a/42");
    // The last case is 25.4 mm, which is 72 points wide. Its caption adds 72 / 12 * 1.6 = 9.6
    // points of height, so the page is 72 x 81.6.
    const std::vector<FormatCase> cases{
        {"png in colours with a caption", {"--fg", "#1a237e", "--bg", "#fff8e1", "--caption", "A-0042"}, "c.png", false, {}},
        {"png on a transparent background, narrow quiet zone", {"--bg", "transparent", "--margin", "2"}, "t.png", false, {}},
        {"png inverted", {"--fg", "#ffffff", "--bg", "#202020"}, "i.png", true, {}},
        {"jpg at a print size", {"--mm", "30", "--dpi", "600", "--level", "H"}, "p.jpg", false, {}},
        {"bmp in dark red, one module of quiet zone", {"--fg", "#8b0000", "--margin", "1"}, "r.bmp", false, {}},
        {"svg in colours, transparent, with a caption", {"--fg", "#004d40", "--bg", "transparent", "--caption", "标注"},
         "c.svg", false, {}},
        {"svg at a print size", {"--mm", "40"}, "m.svg", false, {}},
        {"svg by --format", {"--format", "svg", "--margin", "6"}, "f.out", false, {}},
        {"pdf of the symbol's size", {}, "s.pdf", false, QSizeF(144, 144)},
        {"pdf at 40 mm on A4", {"--mm", "40", "--page", "a4"}, "a4.pdf", false, QSizeF(595, 842)},
        {"pdf on Letter in colours", {"--page", "letter", "--fg", "#311b92"}, "l.pdf", false, QSizeF(612, 792)},
        {"pdf at 25.4 mm with a caption", {"--mm", "25.4", "--caption", "A-0042", "-l", "L"}, "c.pdf", false,
         QSizeF(72, 72 * 1.0 + 72.0 / 12 * 1.6)},
    };
    QTemporaryDir dir;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = run(dir.path(), kQrtool, QStringList{"encode", "-o", c.file} + c.options + QStringList{text});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // "--format svg" writes f.out, which the comma expression renames to f.svg and then passes
        // on. Without the rename, shown would not send it through rsvg-convert.
        QImage grey = shown(dir.path(), c.file.endsWith(".out") ? (QFile::rename(dir.path() + "/" + c.file,
                                                                                  dir.path() + "/f.svg"),
                                                                   QStringLiteral("f.svg"))
                                                                : c.file);
        ASSERT_FALSE(grey.isNull());
        // Inverting turns a light-on-dark symbol into dark-on-light, so the readers see it the
        // normal way round.
        if (c.inverted) {
            grey.invertPixels();
            EXPECT_TRUE(r.err.contains("部分扫描器无法识别反色二维码")) << r.err.toStdString();
        }
        const std::string utf8 = text.toStdString();
        EXPECT_TRUE(zxingReads(grey, utf8));
        EXPECT_TRUE(zbarReads(grey, utf8));
        // Only pdf cases have a page size, and it is checked to within one point.
        if (!c.page.isEmpty()) {
            const QSizeF page = pageSize(dir.path(), c.file);
            EXPECT_NEAR(page.width(), c.page.width(), 1.0);
            EXPECT_NEAR(page.height(), c.page.height(), 1.0);
        }
    }
}

// The dark modules an svg's path covers, from its "M x,y h n v1 h-n z" runs.
std::vector<std::string> pathModules(const QByteArray& svg, int side) {
    // Starts a side x side grid of '.' and marks each module a run covers with '#'. For example,
    // "M3,5h2v1h-2z" marks (3,5) and (4,5). A run whose return width differs, or a module covered
    // twice, fails the test. Coordinates outside the grid throw from at(). Only path elements are
    // read, and text in them that does not fit the run pattern is skipped.
    std::vector<std::string> rows(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '.'));
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QStringLiteral("path")) continue;
        // The static regex is compiled once, and its name hides the run function inside this
        // block.
        static const QRegularExpression run(R"(M(\d+),(\d+)h(\d+)v1h-(\d+)z)");
        for (const auto& m : run.globalMatch(xml.attributes().value("d").toString())) {
            const int x = m.captured(1).toInt(), y = m.captured(2).toInt(), n = m.captured(3).toInt();
            EXPECT_EQ(n, m.captured(4).toInt());
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x + i)), '.') << "covered twice";
                rows[static_cast<size_t>(y)][static_cast<size_t>(x + i)] = '#';
            }
        }
    }
    // A parse error here catches unescaped text, such as the caption "a&b<c>" in the second case.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

TEST(PrintFormats, SvgIsWellFormedAndItsPathCoversExactlyTheDarkModules) {
    QTemporaryDir dir;
    for (const QStringList& options : {QStringList{}, QStringList{"--margin", "0", "--fg", "#123456", "--caption", "a&b<c>"},
                                       QStringList{"--margin", "7", "--bg", "transparent", "-l", "H"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const QString text = QStringLiteral("SVG 路径 0123456789");
        // The matrix is made at the same level as the svg because -l H changes the symbol. Margin,
        // colour and caption are passed only to the svg.
        const QStringList level = options.contains("-l") ? QStringList{"-l", "H"} : QStringList{};
        const Outcome matrix = run(dir.path(), kQrtool, QStringList{"encode", "--matrix"} + level + QStringList{text});
        ASSERT_EQ(matrix.status, 0);
        // Trailing lines that start with neither '#' nor '.' are dropped, including the empty one
        // after the final newline.
        QStringList expected = QString::fromUtf8(matrix.out).split('\n');
        while (!expected.isEmpty() && !expected.last().startsWith('#') && !expected.last().startsWith('.'))
            expected.removeLast();
        const int marginAt = static_cast<int>(options.indexOf("--margin"));
        // The margin is 4 when none is given. For example, 25 matrix rows with margin 7 give a
        // 39-module side.
        const int margin = marginAt >= 0 ? options[marginAt + 1].toInt() : 4;
        const int side = static_cast<int>(expected.size()) + 2 * margin;
        ASSERT_EQ(run(dir.path(), kQrtool, QStringList{"encode", "-o", "m.svg"} + options + QStringList{text}).status, 0);
        QFile file(dir.path() + "/m.svg");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::vector<std::string> covered = pathModules(file.readAll(), side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int my = y - margin, mx = x - margin;
                // Any module in the quiet zone, outside the matrix, must be light.
                const bool dark = my >= 0 && mx >= 0 && my < expected.size() && mx < expected.size() &&
                                  expected[my][mx] == '#';
                ASSERT_EQ(covered[static_cast<size_t>(y)][static_cast<size_t>(x)], dark ? '#' : '.')
                    << "module " << x << "," << y;
            }
    }
}

struct ContrastCase {
    const char* fg;
    const char* bg;
    int status;
    const char* says; // a part of the line on standard error; "" for none
};

TEST(PrintFormats, ColoursWithTooLittleContrastAreFlagged) {
    // Status 1 marks a refused pair and 0 an accepted one. The comments show the ratio each case
    // expects. An inverted pair with enough contrast passes with a warning, while one that is also
    // too weak is refused. A transparent background is accepted.
    const std::vector<ContrastCase> cases{
        {"#000000", "#ffffff", 0, ""},
        {"#1a237e", "#fff8e1", 0, ""},
        {"#555555", "#ffffff", 0, ""},                // 7.5:1
        {"#949494", "#ffffff", 0, ""},                // 3.0:1, just enough
        {"#999999", "#ffffff", 1, "颜色对比度只有 2.8:1，低于 3:1"},
        {"#ffff00", "#ffffff", 1, "颜色对比度只有 1.1:1"},
        {"#ff0000", "#00ff00", 1, "颜色对比度"},      // hues differ, luminance does not
        {"#1a237e", "transparent", 0, ""},
        {"#ffffff", "#000000", 0, "部分扫描器无法识别反色二维码"},
        {"#c0c0c0", "#808080", 1, "部分扫描器无法识别反色二维码"}, // inverted and too weak
    };
    QTemporaryDir dir;
    for (const ContrastCase& c : cases) {
        // Each pair is checked for both a raster and an svg output.
        for (const char* file : {"k.png", "k.svg"}) {
            SCOPED_TRACE(std::string(c.fg) + " on " + c.bg + " " + file);
            const Outcome r = run(dir.path(), kQrtool, {"encode", "-o", file, "--fg", c.fg, "--bg", c.bg, "HELLO"});
            EXPECT_EQ(r.status, c.status) << r.err.toStdString();
            // An empty says means nothing at all may be written to standard error.
            if (*c.says)
                EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.says))) << r.err.toStdString();
            else
                EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
    }
}

TEST(PrintFormats, BadOptionsAreUsageErrors) {
    QTemporaryDir dir;
    for (const QStringList& args :
         {QStringList{"--fg", "red"}, QStringList{"--fg", "transparent"}, QStringList{"--bg", "#12345"},
          QStringList{"--margin", "41"}, QStringList{"--mm", "0"}, QStringList{"--mm", "800", "--dpi", "2400"},
          QStringList{"--page", "a3"}, QStringList{"--engine", "2", "--fg", "#000000"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // Each bad option must exit with status 2 and leave no x.pdf behind.
        EXPECT_EQ(run(dir.path(), kQrtool, QStringList{"encode", "-o", "x.pdf"} + args + QStringList{"x"}).status, 2);
        EXPECT_FALSE(QFile::exists(dir.path() + "/x.pdf"));
    }
}

} // namespace
