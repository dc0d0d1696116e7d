/*
 * Keeps one process-wide set of QR settings that the exported C calls fill in, and turns them into
 * a 24-bit BMP file. The setters convert the text, clamp the colours and range-check the numbers
 * into `state`, and QRSaveAsBMP reads all of them at once. It encodes through libqrencode, scales
 * each module to a whole number of pixels, centres the symbol, then writes the header and rows.
 * The setters may come in any order, and each save uses the values current at that moment.
 */
#include "QRCodeWin32.h"

#include "Gb18030.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#define EXPORT __attribute__((visibility("default")))

namespace {

// Defaults hold until a setter changes a field; QRSaveAsBMP is the only reader.
struct State {
    std::string message; // UTF-8
    int back[3] = {255, 255, 255};
    int bar[3] = {0, 0, 0};
    int version = 0;
    // Indexes the levels table in QRSaveAsBMP, which is why QRConfigure keeps it within 0..4.
    int level = 0;
    int quietZone = 4;
    double ratio = 0.15;
    bool inverted = false;
    int width = 400;
    int height = 400;
} state;


// A component outside a byte is pinned to the nearest end, for example 300 becomes 255 and -5
// becomes 0, so the later casts to unsigned char keep the value.
int clampColour(int v) { return std::clamp(v, 0, 255); }

// Little-endian, as the BMP header fields are stored.
void put16(std::vector<unsigned char>& b, size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void put32(std::vector<unsigned char>& b, size_t at, unsigned v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

} // namespace

extern "C" {

EXPORT int QRSetMessage(const char* text) {
    // Null text empties the message, so the next save returns -1.
    state.message = text ? gb18030::toUtf8Lossy(text) : std::string();
    return 0;
}

EXPORT int QRSetBackColor(int red, int green, int blue) {
    state.back[0] = clampColour(red);
    state.back[1] = clampColour(green);
    state.back[2] = clampColour(blue);
    return 0;
}

EXPORT int QRSetBarColor(int red, int green, int blue) {
    state.bar[0] = clampColour(red);
    state.bar[1] = clampColour(green);
    state.bar[2] = clampColour(blue);
    return 0;
}

EXPORT int QRConfigure(int version, int level, int quietZone) {
    // A rejected call leaves all three earlier settings as they were.
    if (version < 0 || version > 40 || level < 0 || level > 4 || quietZone < 0 || quietZone > 40) return -1;
    state.version = version;
    state.level = level;
    state.quietZone = quietZone;
    return 0;
}

EXPORT int QRAppearance(double ratio, int square, int inverted) {
    (void)square;
    state.ratio = std::clamp(ratio, 0.02, 0.26);
    state.inverted = inverted != 0;
    return 0;
}

EXPORT int QRSetSize(int width, int height) {
    if (width < 21 || height < 21 || width > 10000 || height > 10000) return -1;
    state.width = width;
    state.height = height;
    return 0;
}

EXPORT int QRSaveAsBMP(const char* path) {
    if (!path || state.message.empty()) return -1;
    static const QRecLevel levels[] = {QR_ECLEVEL_M, QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    QRcode* code = QRcode_encodeString(state.message.c_str(), state.version, levels[state.level], QR_MODE_8, 1);
    if (!code) return -1;
    const int w = code->width;
    const int W = state.width, H = state.height;
    const int side = std::min(W, H);
    const int border = static_cast<int>(side * state.ratio);
    // With 400 x 400, ratio 0.15 and a 21-module symbol with quiet zone 4: border 60, then (400 -
    // 120) / 29 gives 9 pixels per module.
    int module = (side - 2 * border) / (w + 2 * state.quietZone);
    // When the border leaves no room for one pixel per module, the border is dropped.
    if (module < 1) module = side / (w + 2 * state.quietZone);
    if (module < 1) {
        QRcode_free(code);
        return -1;
    }
    // Only the modules are placed; the quiet zone and border come out light because every pixel
    // outside the symbol is light. In the example, (400 - 189) / 2 gives 105.
    const int left = (W - w * module) / 2, top = (H - w * module) / 2;
    const int* light = state.inverted ? state.bar : state.back;
    const int* dark = state.inverted ? state.back : state.bar;

    // Each row is padded to a multiple of 4 bytes, so a width of 401 gives 1203 bytes, stored as
    // 1204.
    const size_t stride = (static_cast<size_t>(W) * 3 + 3) & ~static_cast<size_t>(3);
    std::vector<unsigned char> bmp(54 + stride * static_cast<size_t>(H), 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp, 2, static_cast<unsigned>(bmp.size()));
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    put32(bmp, 10, 54);
    put32(bmp, 14, 40);
    put32(bmp, 18, static_cast<unsigned>(W));
    put32(bmp, 22, static_cast<unsigned>(H));
    put16(bmp, 26, 1);
    put16(bmp, 28, 24);
    put32(bmp, 34, static_cast<unsigned>(stride * static_cast<size_t>(H)));
    for (int y = 0; y < H; ++y) {
        // A positive height in the header means rows are stored bottom-up, so picture row y goes
        // to stored row H - 1 - y.
        unsigned char* line = bmp.data() + 54 + stride * static_cast<size_t>(H - 1 - y);
        const int my = y - top;
        for (int x = 0; x < W; ++x) {
            const int mx = x - left;
            bool isDark = false;
            if (my >= 0 && mx >= 0 && my < w * module && mx < w * module)
                isDark = code->data[(my / module) * w + (mx / module)] & 1;
            const int* c = isDark ? dark : light;
            // BMP stores each pixel as blue, green, red.
            line[x * 3] = static_cast<unsigned char>(c[2]);
            line[x * 3 + 1] = static_cast<unsigned char>(c[1]);
            line[x * 3 + 2] = static_cast<unsigned char>(c[0]);
        }
    }
    QRcode_free(code);

    const std::string fsPath = gb18030::toUtf8Lossy(path);
    std::FILE* f = std::fopen(fsPath.c_str(), "wb");
    if (!f) return -2;
    const bool ok = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
    // fclose is checked as well, since buffered bytes can fail to reach the file only at close.
    return (std::fclose(f) == 0 && ok) ? 0 : -2;
}

} // extern "C"
