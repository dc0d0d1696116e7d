#include "Decode.h"

#include "SymbolGrid.h"

// zbar first: ZXing's error macros clash with zbar's C++ wrapper classes.
#include <zbar.h>
#include <ZXing/ReadBarcode.h>

#include <cmath>
#include <cstring>

namespace decoder {

namespace {

using namespace zbar;

bool validUtf8(const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < b.size()) {
        const uint8_t c = b[i];
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > b.size()) return false;
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

// A symbol as one stage saw it: corners in that stage's picture.
struct Found {
    std::string text;
    Corners corners;
    int level = -1;
};

std::vector<Found> readZXing(const QImage& gray, ZXing::Binarizer binarizer, bool pure = false) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(true);
    hints.setBinarizer(binarizer);
    hints.setIsPure(pure);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    std::vector<Found> out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid()) continue;
        const ZXing::ByteArray& bytes = r.bytes();
        Found f;
        f.text = validUtf8(bytes) ? std::string(bytes.begin(), bytes.end()) : r.text();
        const auto& p = r.position();
        f.corners = {QPointF(p.topLeft().x, p.topLeft().y), QPointF(p.topRight().x, p.topRight().y),
                     QPointF(p.bottomRight().x, p.bottomRight().y), QPointF(p.bottomLeft().x, p.bottomLeft().y)};
        const std::string level = r.ecLevel();
        f.level = level == "L" ? 0 : level == "M" ? 1 : level == "Q" ? 2 : level == "H" ? 3 : -1;
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<Found> readZbar(const QImage& gray) {
    std::vector<Found> out;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // zbar wants tightly packed rows.
    QImage packed = gray;
    if (packed.bytesPerLine() != packed.width()) {
        QImage tight(gray.width(), gray.height(), QImage::Format_Grayscale8);
        for (int y = 0; y < gray.height(); ++y) memcpy(tight.scanLine(y), gray.constScanLine(y), static_cast<size_t>(gray.width()));
        packed = tight;
    }
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(packed.width()), static_cast<unsigned>(packed.height()));
    zbar_image_set_data(image, packed.constBits(), static_cast<unsigned long>(packed.sizeInBytes()), nullptr);
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
            if (zbar_symbol_get_type(s) != ZBAR_QRCODE) continue;
            Found f;
            f.text.assign(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
            // zbar lists the corners top-left, bottom-left, bottom-right, top-right.
            if (zbar_symbol_get_loc_size(s) == 4)
                for (unsigned i = 0; i < 4; ++i)
                    f.corners[(4 - i) % 4] = QPointF(zbar_symbol_get_loc_x(s, i), zbar_symbol_get_loc_y(s, i));
            out.push_back(std::move(f));
        }
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return out;
}

QImage scaled(const QImage& gray, double factor) {
    return gray.scaled(std::max(1, static_cast<int>(gray.width() * factor)),
                       std::max(1, static_cast<int>(gray.height() * factor)), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

// Global threshold at the mean, for symbols on uneven backgrounds that the
// libraries' own binarisers miss.
QImage thresholded(const QImage& gray, int bias) {
    QImage out = gray.copy();
    qint64 sum = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) sum += row[x];
    }
    const int mean = static_cast<int>(sum / std::max<qint64>(1, qint64(gray.width()) * gray.height())) + bias;
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) row[x] = row[x] < mean ? 0 : 255;
    }
    return out;
}

} // namespace

std::vector<Symbol> decodePicture(const QImage& gray, double scale) {
    if (gray.isNull()) return {};
    std::vector<Found> found;
    // How the picture a stage reads maps back onto `gray`.
    double stageScale = 1.0;
    auto attempt = [&](std::vector<Found> r, double factor = 1.0) {
        if (r.empty()) return false;
        found = std::move(r);
        stageScale = 1.0 / factor;
        return true;
    };
    auto finish = [&] {
        std::vector<Symbol> out;
        for (Found& f : found) {
            Corners c = f.corners;
            for (QPointF& p : c) p *= stageScale;
            Symbol s;
            s.text = std::move(f.text);
            for (size_t i = 0; i < 4; ++i) {
                s.corners[2 * i] = static_cast<int>(std::lround(c[i].x() * scale));
                s.corners[2 * i + 1] = static_cast<int>(std::lround(c[i].y() * scale));
            }
            s.version = versionFromGrid(gray, c);
            s.level = f.level >= 0 ? f.level : levelFromGrid(gray, c, s.version);
            out.push_back(std::move(s));
        }
        return out;
    };
    if (attempt(readZXing(gray, ZXing::Binarizer::LocalAverage))) return finish();
    if (attempt(readZbar(gray))) return finish();
    if (attempt(readZXing(gray, ZXing::Binarizer::GlobalHistogram))) return finish();

    QImage inverted = gray;
    inverted.invertPixels();
    if (attempt(readZXing(inverted, ZXing::Binarizer::LocalAverage))) return finish();

    const int shortSide = std::min(gray.width(), gray.height());
    std::vector<double> factors;
    if (shortSide < 600) factors = {2.0, 3.0};
    if (shortSide > 400) factors.insert(factors.end(), {0.5, 0.35, 0.25});
    for (double f : factors) {
        const QImage s = scaled(gray, f);
        if (attempt(readZXing(s, ZXing::Binarizer::LocalAverage), f)) return finish();
        if (attempt(readZbar(s), f)) return finish();
    }
    for (int bias : {0, -30, 30})
        if (attempt(readZXing(thresholded(gray, bias), ZXing::Binarizer::FixedThreshold))) return finish();
    return finish();
}

} // namespace decoder
