// Symbols photographed at a steep angle: the far side 35 % to 47 %
// shorter than the near one and the symbol foreshortened along the tilt, so
// that the far finder patterns' modules are a pixel or two wide. ZXing-C++ 1.4
// and zbar read none of these; they come back with their text, or, damaged
// beyond what their error correction mends, with no text rather than a wrong one.

#include "Recognizer.h"
#include "QrencodePicture.h"
#include "RecognitionFixture.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <cmath>
#include <qrencode.h>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

struct SteepCase {
    const char* name;
    const char* text;
    int version;
    int module;       // pixels, at the near side
    double far;       // the far side's length against the near one
    double tilt;      // degrees the symbol leans away from the camera
    int turns;        // quarter turns: which side is far (0 top, 1 right, 2 bottom, 3 left)
    int flipEvery;    // every n-th data module turned over first; 0 none
    bool read;        // false: no text at all
    bool hideAlignment = false; // the alignment pattern painted light (glare, a sticker)
};

// The symbol drawn by libqrencode as a pinhole camera sees it tilted away,
// on a gray ground, softened by a 3 x 3 mean.
QImage steepSymbol(const SteepCase& c) {
    QRcode* code = QRcode_encodeString(c.text, c.version, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (c.flipEvery > 0) {
        int counted = 0;
        for (int y = code->width - 1; y > 8; --y)
            for (int x = code->width - 1; x > 8; --x)
                if (counted++ % c.flipEvery == 0) code->data[y * code->width + x] ^= 1;
    }
    if (c.hideAlignment) { // the one alignment pattern of versions 2..6, centre d - 7
        const int centre = code->width - 7;
        for (int y = centre - 2; y <= centre + 2; ++y)
            for (int x = centre - 2; x <= centre + 2; ++x) code->data[y * code->width + x] &= ~1;
    }
    const QImage flat = qrencodePicture(*code, c.module);
    QRcode_free(code);
    const double s = flat.width(), pi = std::acos(-1.0);
    const double sinT = std::sin(c.tilt * pi / 180), cosT = std::cos(c.tilt * pi / 180);
    const double z = sinT * (1 + c.far) / (2 * (1 - c.far)); // camera distance in symbol sides
    auto seen = [&](double u, double v) { // u, v in -0.5..0.5; v = -0.5 the far edge
        const double depth = z - v * sinT;
        return QPointF(u / depth, v * cosT / depth);
    };
    const double near = seen(0.5, 0.5).x() - seen(-0.5, 0.5).x();
    const QPointF corners[4] = {seen(-0.5, -0.5), seen(0.5, -0.5), seen(0.5, 0.5), seen(-0.5, 0.5)};
    const int size = static_cast<int>(2 * s);
    const QPointF centre(size / 2.0, size / 2.0);
    const double turn = c.turns * pi / 2 + 0.15;
    QPolygonF to;
    for (int i = 0; i < 4; ++i) {
        const QPointF p = corners[(i - c.turns + 4) % 4] * (s / near);
        to << centre + QPointF(p.x() * std::cos(turn) - p.y() * std::sin(turn), p.x() * std::sin(turn) + p.y() * std::cos(turn));
    }
    QTransform map;
    const QPolygonF from{QPointF(0, 0), QPointF(s, 0), QPointF(s, s), QPointF(0, s)};
    if (!QTransform::quadToQuad(from, to, map)) return {};
    QImage picture(size, size, QImage::Format_Grayscale8);
    picture.fill(170);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(map);
        p.drawImage(0, 0, flat);
    }
    QImage soft(size, size, QImage::Format_Grayscale8);
    QRandomGenerator noise(static_cast<quint32>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sum = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < size && y + dy < size) {
                        sum += picture.constScanLine(y + dy)[x + dx];
                        ++n;
                    }
            soft.scanLine(y)[x] = static_cast<uchar>(std::clamp(sum / n + static_cast<int>(noise.bounded(13)) - 6, 0, 255));
        }
    return soft;
}

class SteepSymbols : public ::testing::TestWithParam<SteepCase> {};

TEST_P(SteepSymbols, ReadWithTheirTextOrNotAtAll) {
    const SteepCase& c = GetParam();
    const QString path = scratch(QString(c.name) + ".jpg");
    ASSERT_TRUE(steepSymbol(c).save(path, "jpg", 85));
    const Recognition r = recognizeFile(path);
    if (!c.read) {
        EXPECT_NE(r.code, 1) << c.name << " read as " << r.text.toStdString();
        return;
    }
    ASSERT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.text.toUtf8(), QByteArray(c.text)) << c.name;
    EXPECT_EQ(r.symbols[0].version, c.version) << c.name;
}

const char* const kShort = "STEEP 0123456789";
const char* const kLong = "https://example.com/steep/angle?id=0123456789";

INSTANTIATE_TEST_SUITE_P(Kinds, SteepSymbols,
                         ::testing::Values(SteepCase{"v2_far_top", kShort, 2, 5, 0.60, 56, 0, 0, true},
                                           SteepCase{"v2_far_left_62_degrees", kShort, 2, 6, 0.65, 62, 3, 0, true},
                                           SteepCase{"v4_far_right", kLong, 4, 5, 0.60, 50, 1, 0, true},
                                           SteepCase{"v4_far_left", kLong, 4, 6, 0.60, 56, 3, 0, true},
                                           SteepCase{"v4_far_top_62_degrees", kLong, 4, 7, 0.65, 62, 0, 0, true},
                                           SteepCase{"v4_far_right_no_alignment", kLong, 4, 5, 0.60, 50, 1, 0, true, true},
                                           SteepCase{"v4_far_left_no_alignment", kLong, 4, 6, 0.60, 56, 3, 0, true, true},
                                           SteepCase{"v4_far_left_damaged", kLong, 4, 6, 0.60, 56, 3, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
