// Level-H symbols with a logo over their centre. The modules under the logo
// are erased codewords, not errors: their place is known, and the error
// correction mends twice as many of those. Made by our own encoder, covered
// by a square of a fifth to a quarter of the symbol's area (a plain colour, a
// disc on a colour, or noise), they come back with their text where ZXing-C++
// alone reads none; covered beyond what the error correction mends, they come
// back with no text rather than a wrong one.

#include "CoveredSymbol.h"
#include "PlainReaders.h"
#include "QrEncoder.h"
#include "RecognitionFixture.h"
#include "Recognizer.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

enum class Logo { Plain, Disc, Noise };

// The symbol at `module` pixels a module with a quiet zone of four, on a
// light ground, and a square over `share` of the symbol's area (quiet zone
// excluded), its centre `shift` modules right of and below the symbol's; a
// little noise over all of it.
QImage coveredSymbol(const qr::QrCode& code, int module, double share, Logo logo, int shift, quint32 seed) {
    const int d = code.sideLength, size = (d + 8) * module + 40;
    QImage picture(size, size, QImage::Format_Grayscale8);
    picture.fill(220);
    QPainter p(&picture);
    p.fillRect(20, 20, (d + 8) * module, (d + 8) * module, QColor(245, 245, 245));
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x)
            if (code.matrix.get(x, y) == 1) p.fillRect(20 + (x + 4) * module, 20 + (y + 4) * module, module, module, QColor(25, 25, 25));
    QRandomGenerator random(seed);
    const int side = static_cast<int>(std::lround(d * module * std::sqrt(share)));
    const int at = (size - side) / 2 + shift * module;
    const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256));
    if (logo != Logo::Noise) p.fillRect(at, at, side, side, colour);
    if (logo == Logo::Disc) {
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(at + side / 6, at + side / 6, side * 2 / 3, side * 2 / 3);
    }
    p.end();
    for (int y = 0; y < size; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < size; ++x) {
            const bool inLogo = x >= at && x < at + side && y >= at && y < at + side;
            row[x] = logo == Logo::Noise && inLogo ? static_cast<uchar>(random.bounded(256))
                                                   : static_cast<uchar>(std::clamp(row[x] + random.bounded(9) - 4, 0, 255));
        }
    }
    return picture;
}

struct CoveredCase {
    const char* name;
    const char* text; // its length sets the version
    int version;
    int module;   // pixels
    double share; // of the symbol's area under the logo
    Logo logo;
    bool read;    // false: no text at all
    int shift = 0; // modules the logo sits right of and below the centre
};

class CoveredSymbols : public ::testing::TestWithParam<CoveredCase> {};

TEST_P(CoveredSymbols, ReadWithTheirTextOrNotAtAll) {
    const CoveredCase& c = GetParam();
    const qr::QrCode code = qr::encodeSymbol(c.text, "H");
    ASSERT_EQ(code.version, c.version) << c.name;
    const QImage picture = coveredSymbol(code, c.module, c.share, c.logo, c.shift, qHash(QByteArray(c.name)));
    const QString path = scratch(QString(c.name) + ".png");
    ASSERT_TRUE(picture.save(path, "png"));
    const Recognition r = recognizeFile(path);
    if (!c.read) {
        EXPECT_NE(r.code, 1) << c.name << " read as " << r.text.toStdString();
        return;
    }
    EXPECT_FALSE(zxingReads(picture, c.text)) << c.name << ": ZXing alone reads it, the fixture shows nothing";
    ASSERT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.text.toUtf8(), QByteArray(c.text)) << c.name;
    EXPECT_EQ(r.symbols[0].version, c.version) << c.name;
}

const char* const kShort = "LOGO 0123456789";                       // version 2
const char* const kUrl = "https://example.com/logo?id=0123456789"; // version 5
const char* const kLong = "https://example.com/covered/symbol?id=0123456789&name=logo"; // version 7

INSTANTIATE_TEST_SUITE_P(Logos, CoveredSymbols,
                         ::testing::Values(CoveredCase{"v2_plain_20", kShort, 2, 8, 0.20, Logo::Plain, true},
                                           CoveredCase{"v2_noise_20", kShort, 2, 8, 0.20, Logo::Noise, true},
                                           CoveredCase{"v5_noise_25", kUrl, 5, 6, 0.25, Logo::Noise, true},
                                           CoveredCase{"v5_disc_25", kUrl, 5, 6, 0.25, Logo::Disc, true},
                                           CoveredCase{"v7_plain_25", kLong, 7, 5, 0.25, Logo::Plain, true},
                                           CoveredCase{"v7_noise_25", kLong, 7, 5, 0.25, Logo::Noise, true},
                                           CoveredCase{"v7_plain_25_off_centre", kLong, 7, 5, 0.25, Logo::Plain, true, -6},
                                           CoveredCase{"v5_noise_45", kUrl, 5, 6, 0.45, Logo::Noise, false},
                                           CoveredCase{"v7_disc_50", kLong, 7, 5, 0.50, Logo::Disc, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The codewords as the decoder takes them apart and puts them back agree
// with our encoder's placement, interleaving, masks and format and version
// information: a symbol whose modules in a square are scrambled (or all read
// light, as under a plain light logo) comes back module for module once the
// square is named as covered, and not at all when the square is larger than
// its blocks' check codewords can pay for.
TEST(CoveredModules, ComeBackAsEncodedWhileTheBlocksCanPayForThem) {
    struct Case {
        const char* text;
        const char* level;
        int from, side; // the square: first row and column, modules
        bool light;     // read light, else at random
        bool mended;
    } cases[] = {
        {"A", "H", 6, 9, false, true}, // version 1
        {"A", "H", 4, 13, false, false},
        {kUrl, "H", 10, 17, false, true}, // version 5, two groups of blocks
        {kUrl, "H", 10, 17, true, true},
        {kUrl, "H", 5, 27, false, false},
        {kLong, "H", 13, 19, false, true}, // version 7: version information
        {kLong, "H", 7, 19, false, true},  // away from the centre, up to the timing patterns
        {kLong, "L", 18, 9, false, true},  // level L: 18 check codewords a block
        {kLong, "L", 15, 15, false, false},
        {"https://example.com/covered/symbol?id=0123456789&name=logo&kind=long&text=0123456789abcdefghijklmnopqrstuvwxyz"
         "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz",
         "H", 25, 27, false, true}, // version 15
    };
    QRandomGenerator random(7);
    for (const Case& c : cases) {
        const qr::QrCode code = qr::encodeSymbol(c.text, c.level);
        const int d = code.sideLength;
        std::vector<uint8_t> sent(static_cast<size_t>(d * d)), covered(sent.size(), 0);
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) sent[static_cast<size_t>(y * d + x)] = code.matrix.get(x, y);
        std::vector<uint8_t> read = sent;
        for (int y = c.from; y < c.from + c.side; ++y)
            for (int x = c.from; x < c.from + c.side; ++x) {
                read[static_cast<size_t>(y * d + x)] = c.light ? 0 : static_cast<uint8_t>(random.bounded(2));
                covered[static_cast<size_t>(y * d + x)] = 1;
            }
        const std::vector<uint8_t> mended = decoder::detail::mendedModules(read, covered, code.version);
        const std::string name = std::string(c.level) + " version " + std::to_string(code.version) + ", " +
                                 std::to_string(c.side) + " modules covered";
        if (c.mended)
            EXPECT_EQ(mended, sent) << name;
        else
            EXPECT_TRUE(mended.empty()) << name;
    }
}

} // namespace
