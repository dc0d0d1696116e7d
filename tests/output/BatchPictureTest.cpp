// The batch picture made from the symbol against the picture the general path
// makes (engine 1's 600 x 600 picture through renderForSave): the surfaces must
// be equal pixel for pixel and, since both go through libjpeg-turbo with the
// same settings, the JPEG files byte for byte. Both must read back as the text.

#include "BatchPicture.h"
#include "BlockJpeg.h"
#include "Canvas.h"
#include "ImageFiles.h"
#include "QrEncoder.h"
#include "Text.h"

#include <zbar.h>
#include <ZXing/ReadBarcode.h>

#include <QPainter>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <map>
#include <string>
#include <vector>

namespace {

enum class Logo { None, Grey, Colour, GreyAlpha, ColourSmall };

// Logos as a user might pick them: a grey mark, a two-colour mark, a grey mark
// with soft edges, and a colour mark smaller than the square it is drawn into.
QImage makeLogo(Logo kind, int s) {
    switch (kind) {
    case Logo::None: return {};
    case Logo::Grey:
    case Logo::Colour: {
        QImage logo(s, s, QImage::Format_RGB32);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const bool on = (x / 6 + y / 6) % 2 == 0;
                const QRgb c = kind == Logo::Grey ? qRgb(90, 90, 90) : qRgb(200, 30, 40);
                logo.setPixel(x, y, on ? c : qRgb(255, 255, 255));
            }
        return logo;
    }
    case Logo::GreyAlpha: {
        QImage logo(s, s, QImage::Format_ARGB32);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) logo.setPixel(x, y, qRgba(40 + x, 40 + x, 40 + x, (x * 255) / std::max(1, s - 1)));
        return logo;
    }
    case Logo::ColourSmall: {
        QImage logo(17, 13, QImage::Format_RGB32);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 17; ++x) logo.setPixel(x, y, qRgb(x * 15, y * 19, 128));
        return logo;
    }
    }
    return {};
}

const char* logoName(Logo kind) {
    switch (kind) {
    case Logo::None: return "none";
    case Logo::Grey: return "grey";
    case Logo::Colour: return "colour";
    case Logo::GreyAlpha: return "grey_alpha";
    case Logo::ColourSmall: return "colour_17x13";
    }
    return "";
}

// What the general path draws before it encodes: engine 1's picture on the
// white square by the painter, the logo over it, grey unless the logo has colour.
QImage paintedSurface(const std::string& gb, int engine, const QImage& logo, int s) {
    QImage surface(500, 500, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter p(&surface);
        p.drawImage(engine == 1 ? QRect(0, 0, 500, 500) : QRect(15, 15, 470, 470),
                    pictureFromBytes(qr::createQrPicture(gb, "Q", 600, 600)));
        drawLogo(p, logo, 250, s);
    }
    if (logo.isNull() || logo.allGray()) return surface.convertToFormat(QImage::Format_Grayscale8);
    return surface;
}

// Pixels where two pictures of one format differ; -1 when size or format differ.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return -1;
    const int bytes = a.width() * a.depth() / 8;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < bytes; x += a.depth() / 8)
            if (std::memcmp(a.constScanLine(y) + x, b.constScanLine(y) + x, static_cast<size_t>(a.depth() / 8)) != 0)
                ++count;
    return count;
}

std::string readZxing(const QImage& grey) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const auto r = ZXing::ReadBarcode(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                         static_cast<int>(grey.bytesPerLine())),
        hints);
    return r.isValid() ? r.text() : std::string("(no symbol)");
}

std::string readZbar(const QImage& grey) {
    QImage packed(grey.width(), grey.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(packed.scanLine(y), grey.constScanLine(y), static_cast<size_t>(grey.width()));
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(static_cast<unsigned>(packed.width()), static_cast<unsigned>(packed.height()), "Y800",
                      packed.constBits(), static_cast<unsigned long>(packed.width() * packed.height()));
    if (scanner.scan(image) <= 0) return "(no symbol)";
    return image.symbol_begin()->get_data();
}

const std::string kShort = "HELLO WORLD";
const std::string kUrl = "https://example.com/inventory/item?id=004711&lot=17";
const std::string kChinese = "二维码批量生成：标签 0042，批次 17";
std::string longText() {
    std::string s;
    while (s.size() < 700) s += "The quick brown fox jumps over the lazy dog. ";
    return s.substr(0, 700); // version 22 at level Q
}

struct Row {
    std::string text;
    int engine;
    Logo logo;
    int s;
};

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    const Row& r = info.param;
    const std::string text = r.text == kShort ? "short" : r.text == kUrl ? "url" : r.text == kChinese ? "chinese" : "long";
    return text + "_engine" + std::to_string(r.engine) + "_logo_" + logoName(r.logo) + "_" + std::to_string(r.s);
}

class BatchPictureRows : public ::testing::TestWithParam<Row> {};

TEST_P(BatchPictureRows, SurfaceIsThePaintersPixelForPixel) {
    const Row& r = GetParam();
    const std::string gb = text::utf8ToGb(r.text);
    const QImage logo = makeLogo(r.logo, r.s);
    const QImage made = batchSurface(qr::encodeSymbol(gb, "Q"), r.engine, logo, r.s);
    const QImage painted = paintedSurface(gb, r.engine, logo, r.s);
    EXPECT_EQ(made.format(), painted.format());
    EXPECT_EQ(differingPixels(made, painted), 0);
}

TEST_P(BatchPictureRows, JpegIsRenderForSavesAndReadsBack) {
    const Row& r = GetParam();
    const std::string gb = text::utf8ToGb(r.text);
    const QImage logo = makeLogo(r.logo, r.s);
    QString error;
    const QByteArray made = batchJpeg(qr::encodeSymbol(gb, "Q"), r.engine, logo, r.s, &error);
    ASSERT_FALSE(made.isEmpty()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    const QByteArray general = renderForSave(qr::createQrPicture(gb, "Q", 600, 600), r.engine, logo, r.s);
    EXPECT_EQ(made, general) << "sizes " << made.size() << " and " << general.size();

    const QImage decoded = QImage::fromData(made, "JPEG");
    ASSERT_EQ(decoded.size(), QSize(500, 500));
    EXPECT_EQ(decoded.isGrayscale(), logo.isNull() || logo.allGray());
    const QImage grey = decoded.convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(readZxing(grey), r.text);
    EXPECT_EQ(readZbar(grey), r.text);
}

const Row kRows[] = {
    {kShort, 1, Logo::None, 50},       {kShort, 2, Logo::None, 50},        {kUrl, 1, Logo::None, 50},
    {kUrl, 2, Logo::None, 50},         {longText(), 1, Logo::None, 50},    {longText(), 2, Logo::None, 50},
    {kChinese, 1, Logo::None, 50},     {kShort, 1, Logo::Grey, 40},        {kShort, 2, Logo::Grey, 41},
    {kUrl, 1, Logo::Grey, 50},         {kUrl, 2, Logo::Grey, 99},          {longText(), 1, Logo::Grey, 100},
    {kShort, 1, Logo::Colour, 40},     {kShort, 2, Logo::Colour, 41},      {kUrl, 1, Logo::Colour, 50},
    {kUrl, 2, Logo::Colour, 99},       {longText(), 1, Logo::Colour, 100}, {longText(), 2, Logo::Colour, 75},
    {kChinese, 2, Logo::Colour, 60},   {kUrl, 1, Logo::GreyAlpha, 50},     {kUrl, 2, Logo::GreyAlpha, 99},
    {kUrl, 1, Logo::ColourSmall, 60},  {kShort, 2, Logo::ColourSmall, 45},
};
INSTANTIATE_TEST_SUITE_P(Rows, BatchPictureRows, ::testing::ValuesIn(kRows), rowName);

// A text of each version 1 to 40 at level Q, index version - 1.
std::vector<std::string> textOfEachVersion() {
    std::map<int, std::string> textOf;
    for (size_t n = 1; n <= 1663 && textOf.size() < 40; n += 3) {
        const std::string text(n, 'a');
        const int v = qr::encodeSymbol(text, "Q").version;
        if (!textOf.count(v)) textOf[v] = text;
    }
    std::vector<std::string> texts;
    for (int v = 1; v <= 40; ++v) {
        if (!textOf.count(v)) { // a step of 3 bytes may jump a version
            for (size_t n = textOf.rbegin()->second.size(); n > 0 && !textOf.count(v); --n)
                if (qr::encodeSymbol(std::string(n, 'a'), "Q").version == v) textOf[v] = std::string(n, 'a');
        }
        texts.push_back(textOf.count(v) ? textOf[v] : std::string());
    }
    return texts;
}

// Every version has its own module size and margin, so each gets its own
// mapping of the 600 x 600 picture onto 500 and 470 pixels.
TEST(BatchSurface, EveryVersionInBothPlacementsIsThePaintersPixelForPixel) {
    const std::vector<std::string> texts = textOfEachVersion();
    for (int version = 1; version <= 40; ++version) {
        const std::string& text = texts[static_cast<size_t>(version - 1)];
        ASSERT_FALSE(text.empty()) << version;
        for (int engine : {1, 2}) {
            const QImage made = batchSurface(qr::encodeSymbol(text, "Q"), engine, QImage(), 50);
            EXPECT_EQ(differingPixels(made, paintedSurface(text, engine, QImage(), 50)), 0)
                << "version " << version << ", engine " << engine;
        }
    }
}

// The luma plane that TurboJPEG decodes from the bytes (accurate inverse DCT,
// its default); empty when they do not decode.
std::vector<uint8_t> turboLuma(const QByteArray& jpeg) {
    tjhandle handle = tjInitDecompress();
    std::vector<uint8_t> grey(500 * 500);
    const bool ok =
        tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                      static_cast<unsigned long>(jpeg.size()), grey.data(), 500, 500, 500, TJPF_GRAY, 0) == 0;
    tjDestroy(handle);
    if (!ok) grey.clear();
    return grey;
}

// The self-check reads the luma plane assembled from the decoded blocks instead
// of decoding the file: it must be what a decoder makes of the written bytes,
// byte for byte, for every kind of row. A libjpeg-turbo that decodes otherwise
// fails here, and the program then decodes the bytes (decodesAsLibrary).
TEST(DecodedLuma, IsWhatDecodingTheWrittenBytesGives) {
    ASSERT_TRUE(blockjpeg::decodesAsLibrary());
    const std::vector<std::string> texts = textOfEachVersion();
    const Logo kinds[] = {Logo::None, Logo::Grey, Logo::Colour, Logo::GreyAlpha, Logo::ColourSmall};
    int rows = 0;
    for (int version = 1; version <= 40; ++version)
        for (int engine : {1, 2})
            for (Logo kind : kinds) {
                const int s = 30 + (version * 7 + static_cast<int>(kind) * 13) % 90; // 30 to 119 pixels
                const QImage logo = makeLogo(kind, s);
                std::vector<uint8_t> decoded;
                const QByteArray jpeg =
                    batchJpeg(qr::encodeSymbol(texts[static_cast<size_t>(version - 1)], "Q"), engine, logo, s,
                              nullptr, &decoded);
                ASSERT_FALSE(jpeg.isEmpty());
                EXPECT_TRUE(decoded == turboLuma(jpeg)) << "version " << version << ", engine " << engine
                                                        << ", logo " << logoName(kind) << " " << s;
                ++rows;
            }
    EXPECT_EQ(rows, 400);
}

// At the logo square's extremes the plane is either the decoder's or not
// known (a colour square over the last columns goes through TurboJPEG), never
// another plane; and the check then reads the bytes.
TEST(DecodedLuma, AtTheLogoSquaresExtremesIsTheDecodersOrUnknown) {
    const std::string gb = text::utf8ToGb(kUrl);
    for (int engine : {1, 2})
        for (int s : {500, 499, 494, 493, 492, 491, 1, 0, -3})
            for (Logo kind : {Logo::Grey, Logo::GreyAlpha, Logo::Colour, Logo::ColourSmall}) {
                const QImage logo = makeLogo(kind, 37);
                std::vector<uint8_t> decoded(7, 1); // whatever was there before
                const QByteArray jpeg =
                    batchJpeg(qr::encodeSymbol(gb, "Q"), engine, logo, s, nullptr, &decoded);
                ASSERT_FALSE(jpeg.isEmpty());
                const bool grey = logo.allGray();
                if (grey) {
                    EXPECT_FALSE(decoded.empty()) << "a grey row is always known";
                }
                if (!decoded.empty()) {
                    EXPECT_TRUE(decoded == turboLuma(jpeg)) << engine << " " << s << " " << logoName(kind);
                }
                const QString content = QString::fromStdString(text::gbToUtf8(gb));
                EXPECT_EQ(checkBatchPicture(jpeg, decoded, gb).reads,
                          checkPictureFile(jpeg, content).reads)
                    << engine << " " << s << " " << logoName(kind);
            }
}

// The logo square at its extremes: the whole picture, nothing at all, and the
// sides about where a colour square comes to touch the last two columns (the
// colour JPEG is made another way from there on).
TEST(BatchSurface, LogoSquareAtItsExtremes) {
    const std::string gb = text::utf8ToGb(kUrl);
    for (int s : {500, 499, 494, 493, 492, 491, 1, 0, -3})
        for (Logo kind : {Logo::Grey, Logo::GreyAlpha, Logo::Colour, Logo::ColourSmall}) {
            const QImage logo = makeLogo(kind, 37); // scaled into the square
            EXPECT_EQ(differingPixels(batchSurface(qr::encodeSymbol(gb, "Q"), 1, logo, s),
                                      paintedSurface(gb, 1, logo, s)),
                      0)
                << s << " " << logoName(kind);
            EXPECT_EQ(batchJpeg(qr::encodeSymbol(gb, "Q"), 1, logo, s),
                      renderForSave(qr::createQrPicture(gb, "Q", 600, 600), 1, logo, s))
                << s << " " << logoName(kind);
        }
}

// The square the self-check is told the logo covers is where the logo changes
// the picture: no pixel outside it differs from the picture without a logo.
TEST(BatchSurface, LogoSquareOfTheCheckIsWhereTheLogoIsDrawn) {
    const std::string gb = text::utf8ToGb(kUrl);
    EXPECT_FALSE(batchLogoSquare(QImage(), 120).has_value());
    const QImage plain = batchSurface(qr::encodeSymbol(gb, "Q"), 1, QImage(), 0);
    for (int s : {120, 121, 37, 500}) {
        const QImage logo = makeLogo(Logo::Colour, 37);
        const std::optional<QRect> square = batchLogoSquare(logo, s);
        ASSERT_TRUE(square.has_value()) << s;
        const QImage marked = batchSurface(qr::encodeSymbol(gb, "Q"), 1, logo, s).convertToFormat(plain.format());
        int outside = 0, inside = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (marked.pixel(x, y) != plain.pixel(x, y)) ++(square->contains(x, y) ? inside : outside);
        EXPECT_EQ(outside, 0) << s;
        EXPECT_GT(inside, 0) << s;
    }
}

TEST(EncodeSurfaceJpeg, FailuresAreReportedNeverAPartPicture) {
    struct Case {
        const char* what;
        QImage image;
    } cases[] = {
        {"null picture", QImage()},
        {"format it does not take", QImage(8, 8, QImage::Format_Mono)},
        {"taller than JPEG allows", QImage(1, 70000, QImage::Format_Grayscale8)},
    };
    for (auto& c : cases) {
        if (!c.image.isNull()) c.image.fill(0);
        QString error;
        EXPECT_TRUE(encodeSurfaceJpeg(c.image, &error).isEmpty()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

} // namespace
