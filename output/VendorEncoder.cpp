/*
 * Produces a QR picture through a separately loaded library: text cut to the library's byte limit,
 * settings passed through looked-up functions, a BMP saved to a temporary file. That file is read
 * back, removed, cropped to the symbol's square and returned as 1-bit BMP bytes. One mutex
 * serialises every call, since the library keeps its settings between them.
 */
#include "VendorEncoder.h"

#include "Files.h"
#include "Paths.h"
#include "Text.h"
#include "VendorLibrary.h"

#include <QBuffer>
#include <QImage>
#include <mutex>

namespace {

VendorLibrary& library() {
    // Loaded once, at the first call.
    static VendorLibrary lib("QRCodeWin32.dll");
    return lib;
}

std::mutex& callMutex() {
    static std::mutex m;
    return m;
}

bool isBlack(const QImage& image, int x, int y) {
    // Positions outside the picture count as light, and alpha is ignored.
    return x < image.width() && y < image.height() && (image.pixel(x, y) & 0xFFFFFF) == 0;
}

} // namespace

std::string cutText(std::string_view gb, size_t maxBytes) {
    size_t i = 0;
    while (i < gb.size()) {
        const unsigned char c = static_cast<unsigned char>(gb[i]);
        size_t len = 1;
        // A lead byte 0x81..0xFE starts a two-byte character, or a four-byte one when the next
        // byte is a digit 0x30..0x39. A lead byte as the last byte counts as one.
        if (c >= 0x81 && c <= 0xFE && i + 1 < gb.size()) {
            const unsigned char c2 = static_cast<unsigned char>(gb[i + 1]);
            len = (c2 >= 0x30 && c2 <= 0x39) ? 4 : 2;
        }
        // Stops before the first character that would cross maxBytes. Example: with maxBytes 3,
        // "A" followed by a two-byte and a four-byte character keeps 3 bytes.
        if (i + len > maxBytes) break;
        i += len;
    }
    return std::string(gb.substr(0, std::min(i, gb.size())));
}

PictureBytes vendorEncode(std::string_view gbText, std::optional<int> version, std::optional<int> level,
                          std::optional<double> ratio) {
    using SetText = int(const char*);
    using SetColour = int(int, int, int);
    using Configure = int(int, int, int);
    using Appearance = int(double, int, int);
    using SetSize = int(int, int);
    VendorLibrary& lib = library();
    auto* setMessage = lib.get<SetText>("QRSetMessage");
    auto* setBackColor = lib.get<SetColour>("QRSetBackColor");
    auto* setBarColor = lib.get<SetColour>("QRSetBarColor");
    auto* configure = lib.get<Configure>("QRConfigure");
    auto* appearance = lib.get<Appearance>("QRAppearance");
    auto* setSize = lib.get<SetSize>("QRSetSize");
    auto* saveAsBmp = lib.get<SetText>("QRSaveAsBMP");

    const std::string text = cutText(gbText, kVendorMaxBytes);
    // A missing version or level becomes 0, and out-of-range values are pulled into 0..40 and
    // 0..4.
    const int v = std::clamp(version.value_or(0), 0, 40);
    const int l = std::clamp(level.value_or(0), 0, 4);
    double r = ratio.value_or(0.15);
    // The ratio defaults to 0.15 and is held within 0.02..0.26, with a tolerance so values at a
    // bound by rounding are left alone.
    if (r < 0.02 - 1e-7) r = 0.02;
    if (r > 0.26 + 1e-7) r = 0.26;

    // The library keeps its settings between calls, so calls in one process take
    // turns; its picture goes into this process's private temporary folder, so
    // other processes (and a read-only program folder) never meet it.
    std::lock_guard lock(callMutex());
    const std::string fsPath = paths::temporaryFile("二维码图片.bmp");
    // No temporary file means no picture.
    if (fsPath.empty()) return {};
    setMessage(text.c_str());
    setBackColor(255, 255, 255);
    setBarColor(0, 0, 0);
    configure(v, l, 5);
    appearance(r, 1, 0);
    setSize(400, 400);
    // The library is given the path as GB bytes.
    saveAsBmp(text::fsPathToGb(fsPath).c_str());

    const QImage picture(QString::fromStdString(fsPath));
    // The file is removed before the result is checked, so a failed load leaves nothing behind.
    files::removeFile(fsPath);
    if (picture.isNull()) return {};

    int x0 = 0, y0 = 0;
    bool found = false;
    // Scans column by column, so the first dark pixel found has the smallest x.
    for (int x = 0; x < 400 && !found; ++x)
        for (int y = 0; y < 400; ++y)
            if (isBlack(picture, x, y)) {
                x0 = x;
                y0 = y;
                found = true;
                break;
            }
    int d = 0;
    // d is the largest offset that is dark both along the top row and down the left column from
    // that pixel. The loop stops at the 400-pixel edge.
    for (int i = 1; i <= 399; ++i) {
        if (isBlack(picture, x0 + i - 1, y0) && isBlack(picture, x0, y0 + i - 1)) d = i;
        if (x0 + i - 1 >= 399 || y0 + i - 1 >= 399) break;
    }
    if (d == 0) return {};

    // Crops to the d × d square and thresholds it to one bit a pixel.
    QImage cropped = picture.copy(x0, y0, d, d).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cropped.save(&buffer, "BMP");
    return PictureBytes(bytes.begin(), bytes.end());
}
