// Symbols smeared by the camera's motion along a line of about two modules,
// in any direction: ZXing-C++ 1.4 and zbar read none of these, nor does any
// stage before the deblurring one. They come back with their text; a blurred
// picture without a symbol comes back with none, and so does noise, where the
// motion estimate finds no motion at all.

#include "MotionBlur.h"
#include "QrEncoder.h"
#include "OwnStages.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

// Our encoder's symbol of `text` (level M), `module` pixels a module, with a
// four-module quiet zone, on a gray page `margin` pixels wide around it.
QImage flatSymbol(const char* text, int module, int margin) {
    const qr::QrCode code = qr::encodeSymbol(text, "M");
    const int d = code.matrix.width(), side = (d + 8) * module;
    QImage page(side + 2 * margin, side + 2 * margin, QImage::Format_Grayscale8);
    page.fill(190);
    QPainter p(&page);
    p.fillRect(margin, margin, side, side, QColor(235, 235, 235));
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x)
            if (code.matrix.get(x, y) == 1)
                p.fillRect(margin + (x + 4) * module, margin + (y + 4) * module, module, module,
                           QColor(25, 25, 25));
    return page;
}

// The picture smeared along a line of `length` pixels at `degrees` (each pixel
// the mean of the picture along the line through it, edges repeated), with a
// little noise.
QImage smeared(const QImage& picture, double length, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180, ex = std::cos(a), ey = std::sin(a);
    const int w = picture.width(), h = picture.height(),
              samples = static_cast<int>(std::ceil(2 * length)) + 1;
    auto at = [&](double x, double y) {
        x = std::clamp(x, 0.0, w - 1.001);
        y = std::clamp(y, 0.0, h - 1.001);
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const double fx = x - x0, fy = y - y0;
        const uchar* r0 = picture.constScanLine(y0) + x0;
        const uchar* r1 = picture.constScanLine(y0 + 1) + x0;
        return (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
    };
    QImage out(w, h, QImage::Format_Grayscale8);
    QRandomGenerator noise(static_cast<quint32>(w * 7 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int k = 0; k < samples; ++k) {
                const double t = (k / double(samples - 1) - 0.5) * length;
                sum += at(x + t * ex, y + t * ey);
            }
            const int v =
                static_cast<int>(std::lround(sum / samples)) + static_cast<int>(noise.bounded(7)) - 3;
            out.scanLine(y)[x] = static_cast<uchar>(std::clamp(v, 0, 255));
        }
    return out;
}

struct BlurCase {
    const char* name;
    const char* text; // empty: a page without a symbol
    int module;       // pixels
    double modules;   // the blur's length in modules
    double degrees;   // its direction, 0 along the rows
    int margin = 40;  // of the page around the symbol, pixels
};

class MotionBlurred : public ::testing::TestWithParam<BlurCase> {};

TEST_P(MotionBlurred, ReadWithTheirTextOrNotAtAll) {
    const BlurCase& c = GetParam();
    QImage page = flatSymbol(*c.text ? c.text : "X", c.module, c.margin);
    if (!*c.text) { // the same page with the symbol covered by bars
        QPainter p(&page);
        p.fillRect(c.margin, c.margin, page.width() - 2 * c.margin, page.height() - 2 * c.margin,
                   QColor(235, 235, 235));
        for (int i = 0; i < 12; ++i)
            p.fillRect(60 + i * 17, 60 + (i % 3) * 40, 3 + (i % 4) * c.module, 90, QColor(25, 25, 25));
    }
    const QImage picture = smeared(page, c.modules * c.module, c.degrees);
    expectOnlyOurStagesRead(picture, c.name, c.text);
}

const char* const kUrl = "https://example.com/blur?id=0123456789";

INSTANTIATE_TEST_SUITE_P(Kinds, MotionBlurred,
                         ::testing::Values(BlurCase{"along_rows", kUrl, 6, 2.0, 0},
                                           BlurCase{"thirty_degrees", kUrl, 6, 2.4, 30},
                                           BlurCase{"diagonal", kUrl, 7, 2.5, 135},
                                           BlurCase{"nearly_down", kUrl, 6, 2.2, 100},
                                           // modules too small to read in the copy averaged down
                                           BlurCase{"small_in_a_large_picture", kUrl, 5, 2.2, 60, 600},
                                           BlurCase{"no_symbol", "", 6, 2.0, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The motion estimate: the direction within a few degrees and the length
// within a module, or no motion at all.
struct EstimateCase {
    const char* name;
    double length; // pixels; 0: no blur
    double degrees;
};

class MotionEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(MotionEstimate, FindsTheMotionOrNone) {
    const EstimateCase& c = GetParam();
    const QImage page = flatSymbol(kUrl, 6, 40);
    const std::vector<decoder::MotionBlur> guesses =
        decoder::motionBlurGuesses(c.length > 0 ? smeared(page, c.length, c.degrees) : page);
    if (c.length == 0) {
        EXPECT_TRUE(guesses.empty()) << c.name;
        return;
    }
    ASSERT_FALSE(guesses.empty()) << c.name;
    const double off = std::abs(std::remainder(guesses[0].degrees - c.degrees, 180.0));
    EXPECT_LT(off, 6.0) << c.name << " direction " << guesses[0].degrees;
    EXPECT_NEAR(guesses[0].length, c.length, 6.0) << c.name;
}

TEST(MotionEstimate, NoiseShowsNoMotion) {
    QImage noise(640, 480, QImage::Format_Grayscale8);
    QRandomGenerator rng(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.scanLine(y)[x] = static_cast<uchar>(90 + x / 8 + rng.bounded(40));
    EXPECT_TRUE(decoder::motionBlurGuesses(noise).empty());
}

INSTANTIATE_TEST_SUITE_P(Directions, MotionEstimate,
                         ::testing::Values(EstimateCase{"sharp", 0, 0}, EstimateCase{"along_rows", 12, 0},
                                           EstimateCase{"thirty_degrees", 12, 30},
                                           EstimateCase{"diagonal", 14, 135}, EstimateCase{"down", 12, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
