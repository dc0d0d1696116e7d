// Symbols with glare over one finder pattern: the two others and the timing
// patterns place the lost one, and the glare over the modules around it is
// evened out. ZXing-C++ 1.4 and zbar read none of these, nor does any stage
// before this one. They come back with their text; damaged beyond what their
// error correction mends, or without a symbol, they come back with none.

#include "QrEncoder.h"
#include "OwnStages.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

enum class Finder { TopLeft, TopRight, BottomLeft };

struct GlareCase {
    const char* name;
    const char* text; // empty: a page without a symbol
    Finder under;     // the finder pattern under the glare
    int flipEvery;    // every n-th data module turned over first; 0 none
    bool read;        // false: no text at all
};

// Our encoder's symbol (level M, 6 pixels a module, four-module quiet zone) on
// a gray page, a bright highlight over one finder pattern that washes it out
// to white and the modules around it nearly so, and a little noise.
QImage glaredSymbol(const GlareCase& c) {
    const int module = 6, margin = 50;
    const qr::QrCode code = qr::encodeSymbol(*c.text ? c.text : "X", "M");
    const int d = code.matrix.width(), side = (d + 8) * module;
    QImage page(side + 2 * margin, side + 2 * margin, QImage::Format_Grayscale8);
    page.fill(180);
    {
        QPainter p(&page);
        p.fillRect(margin, margin, side, side, QColor(230, 230, 230));
        int counted = 0;
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) {
                bool dark = code.matrix.get(x, y) == 1;
                if (c.flipEvery > 0 && x > 8 && y > 8 && counted++ % c.flipEvery == 0) dark = !dark;
                if (dark && *c.text)
                    p.fillRect(margin + (x + 4) * module, margin + (y + 4) * module, module, module,
                               QColor(20, 20, 20));
            }
    }
    const double cx = margin + (c.under == Finder::TopRight ? d + 0.5 : 7.5) * module;
    const double cy = margin + (c.under == Finder::BottomLeft ? d + 0.5 : 7.5) * module;
    const double sigma = 3.5 * module;
    QRandomGenerator noise(static_cast<quint32>(d));
    for (int y = 0; y < page.height(); ++y) {
        uchar* row = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const double v =
                row[x] + (255 - row[x]) * std::min(1.0, 1.25 * std::exp(-r2 / (2 * sigma * sigma)));
            row[x] = static_cast<uchar>(std::clamp(
                static_cast<int>(std::lround(v)) + static_cast<int>(noise.bounded(7)) - 3, 0, 255));
        }
    }
    return page;
}

class LostFinder : public ::testing::TestWithParam<GlareCase> {};

TEST_P(LostFinder, ReadWithTheirTextOrNotAtAll) {
    const GlareCase& c = GetParam();
    const QImage picture = glaredSymbol(c);
    expectOnlyOurStagesRead(picture, c.name, c.read ? c.text : "");
}

const char* const kUrl = "https://example.com/glare?id=0123456789";

INSTANTIATE_TEST_SUITE_P(Kinds, LostFinder,
                         ::testing::Values(GlareCase{"over_top_left", kUrl, Finder::TopLeft, 0, true},
                                           GlareCase{"over_top_right", kUrl, Finder::TopRight, 0, true},
                                           GlareCase{"over_bottom_left", kUrl, Finder::BottomLeft, 0, true},
                                           GlareCase{"damaged", kUrl, Finder::TopLeft, 3, false},
                                           GlareCase{"no_symbol", "", Finder::TopLeft, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
