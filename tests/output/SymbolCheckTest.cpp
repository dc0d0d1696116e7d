// The self-check against independent readers, over the pictures the program
// writes: both placements, logo off and four sides, eight versions, the three
// output sizes (the 400 x 400 automatic save of the canvas, the 450 x 450
// dialog save, the 500 x 500 batch picture).
//
// The rule: a picture is flagged (the check says it does not read) exactly
// when a plain reader cannot read it as its text: ZXing-C++'s ordinary reader
// (default hints, QR only) or zbar. Every picture either reads back with both
// or is flagged, and no picture that reads with both is flagged. The readers
// take the file's luma plane as libjpeg-turbo decodes it (accurate inverse
// DCT, no colour conversion: what a reader of a colour picture looks at); the
// batch picture is checked as the batch checks it, from the luma plane
// assembled beside its blocks.

#include "SymbolCheck.h"
#include "BatchPicture.h"
#include "Canvas.h"
#include "EncoderError.h"
#include "ImageFiles.h"
#include "PlainReaders.h"
#include "QrEncoder.h"
#include "Text.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A dark logo with white lines, as a company mark often is: about 80 % dark.
QImage makeLogo(int s) {
    QImage logo(s, s, QImage::Format_RGB32);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) logo.setPixel(x, y, (x % 10 < 8 && y % 10 < 8) ? qRgb(30, 60, 120) : qRgb(255, 255, 255));
    return logo;
}

// The version at level Q; 41 for a text too long for any.
int versionOf(const std::string& text) {
    const qr::DeferredReports quiet;
    try {
        return qr::encodeSymbol(text, "Q").version;
    } catch (const qr::EncoderAbort&) {
        return 41;
    }
}

// The longest text of varied lower-case words (byte mode) that gives the
// version at level Q: the densest symbol of that version.
std::string textOfVersion(int version) {
    static const std::string words = "quick brown fox jumps over the lazy dog 0123456789 ";
    size_t lo = 1, hi = 1700;
    while (lo < hi) { // the last length that stays at or under the version
        const size_t mid = (lo + hi + 1) / 2;
        std::string t;
        while (t.size() < mid) t += words;
        t.resize(mid);
        if (versionOf(t) <= version) lo = mid;
        else hi = mid - 1;
    }
    std::string t;
    while (t.size() < lo) t += words;
    t.resize(lo);
    return t;
}

// The luma plane of a JPEG file as TurboJPEG decodes it with its defaults.
QImage decodedLuma(const QByteArray& jpeg) {
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    QImage grey;
    if (tjDecompressHeader3(handle, bytes, size, &width, &height, &subsampling, &colourspace) == 0) {
        grey = QImage(width, height, QImage::Format_Grayscale8);
        if (tjDecompress2(handle, bytes, size, grey.bits(), width, static_cast<int>(grey.bytesPerLine()),
                          height, TJPF_GRAY, 0) != 0)
            grey = QImage();
    }
    tjDestroy(handle);
    return grey;
}

enum class Output { AutoSave400, Dialog450, Batch500 };
const char* outputName(Output o) { return o == Output::AutoSave400 ? "400" : o == Output::Dialog450 ? "450" : "500"; }

struct Picture {
    QByteArray file;
    std::optional<QRect> logo;
    std::vector<uint8_t> decodedLuma; // the batch picture's, as batchJpeg gives it
};

// The file bytes the program writes for the case, made as it makes them.
Picture written(Output output, const std::string& gb, int engine, int s) {
    const QImage logo = s > 0 ? makeLogo(s) : QImage();
    if (output == Output::Batch500) {
        Picture picture;
        picture.file = batchJpeg(qr::encodeSymbol(gb, "Q"), engine, logo, s, nullptr, &picture.decodedLuma);
        if (s > 0) picture.logo = logoSquare(250, s);
        return picture;
    }
    // The canvas as drawResult leaves it, the logo drawn as it draws it.
    QImage canvas = makeCanvas();
    drawResult(canvas, qr::createQrPicture(gb, "Q", 600, 600), engine, QImage(), s);
    if (s > 0) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        drawLogo(p, logo, 200, s);
    }
    std::optional<QRect> square = s > 0 ? std::optional<QRect>(logoSquare(200, s)) : std::nullopt;
    if (output == Output::AutoSave400)
        return {encodeJpeg(canvas.scaled(kCanvasSide, kCanvasSide)), square, {}};
    const double f = 450.0 / kCanvasSide;
    if (square) *square = QRect(int(square->left() * f), int(square->top() * f), int(std::ceil(s * f)), int(std::ceil(s * f)));
    return {encodeJpeg(canvas.scaled(450, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), square, {}};
}

struct Dimensions {
    std::vector<int> engines{1, 2};
    std::vector<int> logoSides{0, 40, 60, 80, 100};
    // 18 and 24: smoothly scaled modules of 3.3 to 4.5 pixels that pure mode
    // reads and ZXing-C++'s ordinary reader does not.
    std::vector<int> versions{1, 5, 10, 18, 20, 24, 30, 40};
    std::vector<Output> outputs{Output::AutoSave400, Output::Dialog450, Output::Batch500};
};

TEST(SymbolCheckSweep, FlaggedExactlyWhenAPlainReaderFails) {
    const Dimensions d;
    std::map<int, std::string> texts;
    for (int v : d.versions) {
        texts[v] = textOfVersion(v);
        ASSERT_EQ(qr::encodeSymbol(texts[v], "Q").version, v);
    }
    // Cells: "ok" reads with both and not flagged; "FLAG" flagged, with what
    // failed ("zx-" ZXing-C++, "zb-" zbar); "+h" a hint was given; "WRONG"
    // breaks the rule.
    std::printf("engine logo version |      400       |      450       |      500\n");
    int flagged = 0, pictures = 0;
    for (int engine : d.engines)
        for (int s : d.logoSides)
            for (int v : d.versions) {
                std::printf("%6d %4d %7d", engine, s, v);
                for (Output out : d.outputs) {
                    const std::string& gb = texts[v];
                    const Picture pic = written(out, gb, engine, s);
                    ASSERT_FALSE(pic.file.isEmpty());
                    const QString content = QString::fromStdString(gb);
                    const SymbolCheck check =
                        out == Output::Batch500
                            ? checkBatchPicture(pic.file, pic.decodedLuma, text::toGb(content), pic.logo)
                            : checkPictureFile(pic.file, content, pic.logo);
                    if (out == Output::Batch500) {
                        EXPECT_FALSE(pic.decodedLuma.empty()) << "the plane is known";
                    }
                    const QImage grey = decodedLuma(pic.file);
                    ASSERT_FALSE(grey.isNull());
                    const bool zx = zxingReads(grey, gb), zb = zbarReads(grey, gb);
                    const bool wrong = check.reads != (zx && zb);
                    EXPECT_FALSE(wrong) << "engine " << engine << " logo " << s << " version " << v
                                        << " output " << outputName(out) << ": ZXing reads " << zx
                                        << ", zbar reads " << zb << ", check says " << check.reads;
                    std::string cell = wrong ? "WRONG" : check.reads ? "ok" : "FLAG";
                    if (!zx) cell += " zx-";
                    if (!zb) cell += " zb-";
                    if (!check.hints.isEmpty()) cell += "+h";
                    std::printf(" | %-14s", cell.c_str());
                    ++pictures;
                    if (!check.reads) {
                        ++flagged;
                        // The message of a flagged picture says so.
                        EXPECT_TRUE(check.warning().startsWith(QStringLiteral("注意：")));
                    }
                }
                std::printf("\n");
            }
    std::printf("%d pictures, %d flagged\n", pictures, flagged);
}

// The hints on their own, from the symbol's geometry.
struct HintCase {
    const char* name;
    SymbolPlace place;
    std::optional<QRect> logo;
    bool smallModules;
    bool logoTooLarge;
};

TEST(SymbolHints, ModuleSizeAndLogoCover) {
    const HintCase cases[] = {
        // version 1 (21 modules) in 420 pixels: 20 pixels a module.
        {"large modules, no logo", {0, 0, 420, 21}, std::nullopt, false, false},
        {"2.9 pixels a module", {0, 0, 2.9 * 177, 177}, std::nullopt, true, false},
        {"exactly 3 pixels a module", {0, 0, 3.0 * 57, 57}, std::nullopt, false, false},
        // version 10 (57 modules) at 6 pixels: a 48-pixel logo covers 9 x 9 of 2768 data modules.
        {"small logo", {0, 0, 342, 57}, QRect(147, 147, 48, 48), false, false},
        // the same symbol under a 200-pixel logo: 35 x 35 modules.
        {"logo over a third of the side", {0, 0, 342, 57}, QRect(71, 71, 200, 200), false, true},
        {"logo beside the symbol", {100, 100, 342, 57}, QRect(0, 0, 90, 90), false, false},
    };
    for (const HintCase& c : cases) {
        const QStringList hints = symbolHints(c.place, c.logo, repairShare('Q'));
        EXPECT_EQ(hints.filter(QStringLiteral("像素")).size() == 1, c.smallModules) << c.name;
        EXPECT_EQ(hints.filter(QStringLiteral("logo")).size() == 1, c.logoTooLarge) << c.name;
    }
}

// findSymbol on engine 1's pictures: the module count and size it reports.
TEST(FindSymbol, MeasuresEngineOnesPictures) {
    for (int version : {1, 7, 25, 40}) {
        const std::string text = textOfVersion(version);
        const QImage picture =
            pictureFromBytes(qr::createQrPicture(text, "Q", 600, 600)).convertToFormat(QImage::Format_Grayscale8);
        const auto place = findSymbol({picture.constBits(), picture.width(), picture.height(),
                                       static_cast<int>(picture.bytesPerLine())});
        ASSERT_TRUE(place) << version;
        EXPECT_EQ(place->modules, 17 + 4 * version);
        EXPECT_NEAR(place->modulePixels(), 600 / (17 + 4 * version + 4), 0.01) << version;
    }
    const QImage blank(200, 200, QImage::Format_Grayscale8);
    QImage white = blank;
    white.fill(255);
    EXPECT_FALSE(findSymbol({white.constBits(), 200, 200, static_cast<int>(white.bytesPerLine())}));
}

// A file that is no picture does not read, and says so.
TEST(SymbolCheckFile, NotAPictureDoesNotRead) {
    const SymbolCheck check = checkPictureFile(QByteArray("not a picture"), QStringLiteral("x"));
    EXPECT_FALSE(check.reads);
    EXPECT_TRUE(check.warning().contains(QStringLiteral("无法扫描")));
}

} // namespace
