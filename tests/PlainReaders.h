#pragma once
// The plain readers a symbol we write must satisfy, as their users run them:
// ZXing-C++'s ordinary read (default hints, QR only) and zbar (QR only, the
// raw bytes of the segments), each on grey pixels, compared with the bytes
// encoded.

// zbar first: ZXing's error macros clash with zbar's C++ wrapper classes.
#include <zbar.h>

#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

inline bool zxingReads(const QImage& grey, const std::string& gb) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    for (const ZXing::Result& r :
         ZXing::ReadBarcodes(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                                              ZXing::ImageFormat::Lum, static_cast<int>(grey.bytesPerLine())),
                             hints)) {
        const ZXing::ByteArray& b = r.bytes();
        if (std::string(b.begin(), b.end()) == gb) return true;
    }
    return false;
}

inline bool zbarReads(const QImage& grey, const std::string& gb) {
    // zbar takes rows without padding (a QImage pads them to 4 bytes).
    std::vector<uint8_t> packed(static_cast<size_t>(grey.width()) * static_cast<size_t>(grey.height()));
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(packed.data() + static_cast<size_t>(y) * static_cast<size_t>(grey.width()),
                    grey.constScanLine(y), static_cast<size_t>(grey.width()));
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_BINARY, 1); // the bytes, not zbar's guess of a charset
    zbar::Image image(static_cast<unsigned>(grey.width()), static_cast<unsigned>(grey.height()), "Y800",
                      packed.data(), static_cast<unsigned long>(packed.size()));
    if (scanner.scan(image) <= 0) return false;
    for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s)
        if (s->get_data() == gb) return true;
    return false;
}
