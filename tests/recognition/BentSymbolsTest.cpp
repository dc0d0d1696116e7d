// Symbols whose module grid is bent, as on labels sewn into cloth or pages on a
// curved surface: no one perspective transform fits the whole symbol, and
// ZXing-C++ 1.4 and zbar read none of these. They come back with their text;
// bent and damaged beyond what their error correction mends, they come back
// with no text rather than a wrong one.

#include "Recognizer.h"
#include "QrencodePicture.h"
#include "RecognitionFixture.h"

#include <QImage>
#include <cmath>
#include <qrencode.h>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

// The symbol drawn by libqrencode at `module` pixels a module, bent: every
// point of the picture shows the flat symbol at a point moved by a smooth bow
// of up to `bend` modules (rows sag in the middle, columns sway), each pixel
// the mean of four samples. Every `flipEvery`-th module of the data region
// (right of column 8, below row 8) is turned over first.
QImage bentSymbol(const char* text, int version, int module, double bend, int flipEvery) {
    QRcode* code = QRcode_encodeString(text, version, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (flipEvery > 0) {
        int counted = 0;
        for (int y = code->width - 1; y > 8; --y)
            for (int x = code->width - 1; x > 8; --x)
                if (counted++ % flipEvery == 0) code->data[y * code->width + x] ^= 1;
    }
    const QImage flat = qrencodePicture(*code, module);
    QRcode_free(code);
    const int size = flat.width();
    const double a = bend * module, pi = std::acos(-1.0);
    QImage out(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sum = 0;
            for (int k = 0; k < 4; ++k) {
                const double px = x + 0.25 + 0.5 * (k % 2), py = y + 0.25 + 0.5 * (k / 2);
                const double t = pi * px / size, u = pi * py / size;
                const double qx = px + a * (0.5 * std::sin(u) * std::sin(t) + 0.5 * std::sin(2 * u));
                const double qy = py + a * (std::sin(t) + 0.5 * std::sin(2 * t) * std::cos(u));
                const int sx = std::clamp(static_cast<int>(qx), 0, size - 1), sy = std::clamp(static_cast<int>(qy), 0, size - 1);
                sum += flat.constScanLine(sy)[sx];
            }
            out.scanLine(y)[x] = static_cast<uchar>(sum / 4);
        }
    return out;
}

struct BentCase {
    const char* name;
    const char* text; // its length sets the version
    int version;
    int module;    // pixels
    double bend;   // modules
    int flipEvery; // 0: none turned over
    bool read;     // false: no text at all
};

const char* const kMedium = "BENT GRID 0123456789";
const char* const kLong = "BENT GRID 0123456789 bent grid";
const char* const kLonger = "BENT GRID 0123456789 bent grid 0123456789 BENT GRID 0123456789 bent";

class BentSymbols : public ::testing::TestWithParam<BentCase> {};

TEST_P(BentSymbols, ReadWithTheirTextOrNotAtAll) {
    const BentCase& c = GetParam();
    const char* const text = c.text;
    const QString path = scratch(QString(c.name) + ".png");
    ASSERT_TRUE(bentSymbol(text, c.version, c.module, c.bend, c.flipEvery).save(path, "png"));
    const Recognition r = recognizeFile(path);
    if (!c.read) {
        EXPECT_NE(r.code, 1) << c.name << " read as " << r.text.toStdString();
        return;
    }
    ASSERT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.text.toUtf8(), QByteArray(text)) << c.name;
    EXPECT_EQ(r.symbols[0].version, c.version) << c.name;
    // The first corner is near the top-left finder pattern's, bent as it is.
    ASSERT_EQ(r.symbols[0].position.size(), 4) << c.name;
    const QPointF finderCorner(4 * c.module, 4 * c.module + c.bend * c.module * 0.2);
    EXPECT_LE((QPointF(r.symbols[0].position[0]) - finderCorner).manhattanLength(), 3 * c.module) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BentSymbols,
                         ::testing::Values(BentCase{"v2_bent", kMedium, 2, 5, 0.8, 0, true},
                                           BentCase{"v3_bent", kLong, 3, 5, 0.8, 0, true},
                                           BentCase{"v5_bent", kLonger, 5, 5, 0.8, 0, true},
                                           BentCase{"v3_bent_and_damaged", kLong, 3, 5, 0.8, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
