#include "Decode.h"

// zbar first: ZXing's error macros clash with zbar's C++ wrapper classes.
#include <zbar.h>
#include <ZXing/ReadBarcode.h>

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

std::vector<std::string> readZXing(const QImage& gray, ZXing::Binarizer binarizer, bool pure = false) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(true);
    hints.setBinarizer(binarizer);
    hints.setIsPure(pure);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    std::vector<std::string> out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid()) continue;
        const ZXing::ByteArray& bytes = r.bytes();
        if (validUtf8(bytes))
            out.emplace_back(bytes.begin(), bytes.end());
        else
            out.push_back(r.text());
    }
    return out;
}

std::vector<std::string> readZbar(const QImage& gray) {
    std::vector<std::string> out;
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
            out.emplace_back(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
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

std::vector<std::string> decodePicture(const QImage& gray) {
    if (gray.isNull()) return {};
    std::vector<std::string> found;
    auto attempt = [&](std::vector<std::string> r) {
        if (!r.empty()) found = std::move(r);
        return !found.empty();
    };
    if (attempt(readZXing(gray, ZXing::Binarizer::LocalAverage))) return found;
    if (attempt(readZbar(gray))) return found;
    if (attempt(readZXing(gray, ZXing::Binarizer::GlobalHistogram))) return found;

    QImage inverted = gray;
    inverted.invertPixels();
    if (attempt(readZXing(inverted, ZXing::Binarizer::LocalAverage))) return found;

    const int shortSide = std::min(gray.width(), gray.height());
    std::vector<double> factors;
    if (shortSide < 600) factors = {2.0, 3.0};
    if (shortSide > 400) factors.insert(factors.end(), {0.5, 0.35, 0.25});
    for (double f : factors) {
        const QImage s = scaled(gray, f);
        if (attempt(readZXing(s, ZXing::Binarizer::LocalAverage))) return found;
        if (attempt(readZbar(s))) return found;
    }
    for (int bias : {0, -30, 30})
        if (attempt(readZXing(thresholded(gray, bias), ZXing::Binarizer::FixedThreshold))) return found;
    return found;
}

} // namespace decoder
