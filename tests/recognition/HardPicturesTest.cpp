// Pictures that take more than one reader or a prepared copy: mirrored and
// inverted symbols, widths that are not a multiple of 4, uneven light, short
// UTF-8 texts that zbar's own character-set guess would spoil.

#include "PictureSupport.h"
#include "Recognizer.h"
#include "QrencodePicture.h"
#include "RecognitionFixture.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <qrencode.h>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

QImage qrencodeSymbol(const QByteArray& utf8, int module) {
    QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    const QImage picture = qrencodePicture(*code, module);
    QRcode_free(code);
    return picture;
}

// The symbol on a gray page of the given width, a little off centre.
QImage onPage(const QImage& symbol, int width) {
    QImage page(width, symbol.height() + 37, QImage::Format_Grayscale8);
    page.fill(200);
    QPainter(&page).drawImage((width - symbol.width()) / 2 + 3, 17, symbol);
    return page;
}

// Light falling off from one corner to a fifth of its strength.
QImage unevenlyLit(QImage page) {
    for (int y = 0; y < page.height(); ++y) {
        uchar* row = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            const double t = 0.2 + 0.8 * (double(x) / page.width() + double(y) / page.height()) / 2;
            row[x] = static_cast<uchar>(row[x] * t);
        }
    }
    return page;
}

struct HardCase {
    const char* name;
    const char* text; // UTF-8
    int width;        // of the page: 4k + 1, 4k + 2, 4k + 3 catch rows read with the wrong stride
    bool mirrored;
    bool inverted;
    bool uneven;
};

class HardPictures : public ::testing::TestWithParam<HardCase> {};

TEST_P(HardPictures, ReadWithTheExactText) {
    const HardCase& c = GetParam();
    QImage page = onPage(qrencodeSymbol(c.text, 5), c.width);
    if (c.mirrored) page = page.mirrored(true, false);
    if (c.inverted) page.invertPixels();
    if (c.uneven) page = unevenlyLit(page);
    writeAll(scratch(QString(c.name) + ".png"), pictureBytes(page, "png"));
    const Recognition r = recognizeFile(scratch(QString(c.name) + ".png"));
    ASSERT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.text.toUtf8(), QByteArray(c.text)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HardPictures,
    ::testing::Values(HardCase{"mirrored_w401", "MIRRORED 401", 401, true, false, false},
                      HardCase{"mirrored_w402", "MIRRORED 402", 402, true, false, false},
                      HardCase{"mirrored_w403", "MIRRORED 403", 403, true, false, false},
                      HardCase{"mirrored_inverted", "MIRRORED AND INVERTED", 401, true, true, false},
                      HardCase{"mirrored_chinese", "中文", 403, true, false, false},
                      HardCase{"mirrored_chinese_long", "二维码标签：仓库A区", 402, true, false, false},
                      HardCase{"inverted_chinese", "测试", 401, false, true, false},
                      HardCase{"uneven_light", "UNEVEN LIGHT 12345", 401, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A symbol on a screen photographed by a phone: every pixel of the screen as
// 3 x 3 sub-pixels with dark gaps, the photo a little turned and taken at a
// scale that beats with that grid (moire), with sensor noise, as a JPEG.
QByteArray photographedScreen(const char* text, double module, double degrees, double scale, quint32 seed) {
    const QImage drawn = qrencodeSymbol(text, 10);
    const int side = static_cast<int>(drawn.width() * module / 10);
    const QImage symbol = drawn.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage page = onPage(symbol, symbol.width() + 60);
    QImage screen(page.width() * 3, page.height() * 3, QImage::Format_Grayscale8);
    for (int y = 0; y < screen.height(); ++y) {
        const uchar* from = page.constScanLine(y / 3);
        uchar* to = screen.scanLine(y);
        for (int x = 0; x < screen.width(); ++x)
            to[x] = static_cast<uchar>(from[x / 3] * (x % 3 == 2 || y % 3 == 2 ? 0.35 : 1.0));
    }
    QImage turned(screen.size(), QImage::Format_Grayscale8);
    turned.fill(40);
    {
        QPainter p(&turned);
        p.translate(turned.width() / 2.0, turned.height() / 2.0);
        p.rotate(degrees);
        p.translate(-turned.width() / 2.0, -turned.height() / 2.0);
        p.drawImage(0, 0, screen);
    }
    QImage photo = turned.scaled(static_cast<int>(turned.width() * scale), static_cast<int>(turned.height() * scale),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QRandomGenerator rng(seed);
    for (int y = 0; y < photo.height(); ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < photo.width(); ++x)
            row[x] = static_cast<uchar>(std::clamp(row[x] + static_cast<int>(rng.bounded(11)) - 5, 0, 255));
    }
    return pictureBytes(photo, "jpg", 85);
}

// Read through a Gaussian low-pass only: the box blurs and the averaged-down
// copies leave this beat standing.
TEST(HardPicturesOfScreens, APhotographedScreenWithMoire) {
    writeAll(scratch("moire.jpg"), photographedScreen("MOIRE 2026 屏幕", 3.7, -3.0, 0.41, 11));
    const Recognition r = recognizeFile(scratch("moire.jpg"));
    ASSERT_EQ(r.code, 1);
    EXPECT_EQ(r.text, QStringLiteral("MOIRE 2026 屏幕"));
}

TEST(HardPicturesWithout, NoiseHasNoSymbol) {
    QImage noise(1203, 901, QImage::Format_Grayscale8);
    QRandomGenerator rng(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.scanLine(y)[x] = static_cast<uchar>(rng.bounded(256));
    noise.save(scratch("noise.png"), "png");
    EXPECT_EQ(recognizeFile(scratch("noise.png")).text, "未找到 QR 代码符号。");
}

} // namespace
