#include "SymbolRead.h"

#include "Gb18030.h"

// zbar first: ZXing's error macros clash with zbar's C++ wrapper classes.
#include <zbar.h>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kDark = 128; // grey values below this are dark modules
// Pure mode speaks for the plain readers only where modules are this wide: a
// smoothly scaled symbol of 3.3 to 4.5 pixels a module read in pure mode
// (and with zbar) while ZXing-C++'s ordinary reader found nothing.
constexpr double kPureModulePixels = 5;

bool matches(const ZXing::Result& result, std::string_view gb, const std::string& utf8) {
    if (!result.isValid()) return false;
    const ZXing::ByteArray& bytes = result.bytes();
    if (bytes.size() == gb.size() && std::equal(bytes.begin(), bytes.end(), gb.begin(),
                                                [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
        return true;
    return result.text() == utf8;
}

bool readsAs(const ZXing::ImageView& view, bool pure, std::string_view gb, const std::string& utf8) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setIsPure(pure);
    // A picture we drew has two tones: a fixed threshold is enough for the
    // fast read (the local binarizer is most of its cost otherwise).
    if (pure) hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (matches(r, gb, utf8)) return true;
    return false;
}

// zbar's functions, loaded at the first read that needs them, so that the
// encode module starts without zbar and what it pulls in (D-Bus, X11, V4L);
// the program module has it loaded already.
struct Zbar {
    decltype(&zbar::zbar_image_scanner_create) scannerCreate = nullptr;
    decltype(&zbar::zbar_image_scanner_set_config) scannerSetConfig = nullptr;
    decltype(&zbar::zbar_image_scanner_destroy) scannerDestroy = nullptr;
    decltype(&zbar::zbar_image_create) imageCreate = nullptr;
    decltype(&zbar::zbar_image_set_format) imageSetFormat = nullptr;
    decltype(&zbar::zbar_image_set_size) imageSetSize = nullptr;
    decltype(&zbar::zbar_image_set_data) imageSetData = nullptr;
    decltype(&zbar::zbar_scan_image) scanImage = nullptr;
    decltype(&zbar::zbar_image_first_symbol) firstSymbol = nullptr;
    decltype(&zbar::zbar_symbol_next) nextSymbol = nullptr;
    decltype(&zbar::zbar_symbol_get_data) symbolData = nullptr;
    decltype(&zbar::zbar_symbol_get_data_length) symbolDataLength = nullptr;
    decltype(&zbar::zbar_image_destroy) imageDestroy = nullptr;
    decltype(&zbar::zbar_image_scanner_request_dbus) requestDbus = nullptr; // optional
    bool loaded = false;
};

const Zbar& zbarLibrary() {
    static const Zbar library = [] {
        Zbar z;
        void* handle = ::dlopen("libzbar.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return z;
        auto get = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            return function != nullptr;
        };
        z.loaded = get(z.scannerCreate, "zbar_image_scanner_create") &&
                   get(z.scannerSetConfig, "zbar_image_scanner_set_config") &&
                   get(z.scannerDestroy, "zbar_image_scanner_destroy") &&
                   get(z.imageCreate, "zbar_image_create") &&
                   get(z.imageSetFormat, "zbar_image_set_format") &&
                   get(z.imageSetSize, "zbar_image_set_size") && get(z.imageSetData, "zbar_image_set_data") &&
                   get(z.scanImage, "zbar_scan_image") && get(z.firstSymbol, "zbar_image_first_symbol") &&
                   get(z.nextSymbol, "zbar_symbol_next") && get(z.symbolData, "zbar_symbol_get_data") &&
                   get(z.symbolDataLength, "zbar_symbol_get_data_length") &&
                   get(z.imageDestroy, "zbar_image_destroy");
        get(z.requestDbus, "zbar_image_scanner_request_dbus");
        return z;
    }();
    return library;
}

// zbar's read of the picture, QR only, as the raw bytes of its segments;
// nothing when zbar cannot be loaded.
std::optional<bool> zbarReadsAs(const GreyPixels& grey, std::string_view gb, const std::string& utf8) {
    const Zbar& z = zbarLibrary();
    if (!z.loaded) return std::nullopt;
    struct Scanner {
        const Zbar& z;
        zbar::zbar_image_scanner_t* s = z.scannerCreate();
        explicit Scanner(const Zbar& library) : z(library) {
            if (!s) return;
            z.scannerSetConfig(s, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
            z.scannerSetConfig(s, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
            z.scannerSetConfig(s, zbar::ZBAR_NONE, zbar::ZBAR_CFG_BINARY, 1);
            // A scan never reaches for the system bus (and never prints why it could not).
            if (z.requestDbus) z.requestDbus(s, 0);
        }
        ~Scanner() {
            if (s) z.scannerDestroy(s);
        }
    };
    thread_local Scanner scanner(z);
    if (!scanner.s) return false;
    // zbar takes rows without padding.
    const auto width = static_cast<size_t>(grey.width), height = static_cast<size_t>(grey.height);
    thread_local std::vector<uint8_t> packed;
    const uint8_t* data = grey.data;
    if (static_cast<size_t>(grey.stride) != width) {
        packed.resize(width * height);
        for (size_t y = 0; y < height; ++y)
            std::memcpy(packed.data() + y * width, grey.data + y * static_cast<size_t>(grey.stride), width);
        data = packed.data();
    }
    zbar::zbar_image_t* image = z.imageCreate();
    if (!image) return false;
    z.imageSetFormat(image, zbar_fourcc('Y', '8', '0', '0'));
    z.imageSetSize(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    z.imageSetData(image, data, width * height, nullptr);
    bool found = false;
    if (z.scanImage(scanner.s, image) > 0)
        for (const zbar::zbar_symbol_t* symbol = z.firstSymbol(image); symbol && !found;
             symbol = z.nextSymbol(symbol)) {
            const std::string_view read(z.symbolData(symbol), z.symbolDataLength(symbol));
            found = read == gb || read == utf8;
        }
    z.imageDestroy(image);
    return found;
}

// The picture's pixel at the centre of each module, one pixel a module with
// one light module around: the grid that pure mode samples, without
// binarizing every pixel of the picture. A buffer kept per thread.
ZXing::ImageView sampledGrid(const GreyPixels& grey, const SymbolPlace& place) {
    const int n = place.modules, side = n + 2;
    thread_local std::vector<uint8_t> grid;
    grid.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 255);
    const double m = place.modulePixels();
    auto centre = [&](double start, int module, int limit) {
        return std::clamp(static_cast<int>(start + (module + 0.5) * m), 0, limit - 1);
    };
    std::vector<int> columns(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        columns[static_cast<size_t>(c)] = centre(place.left, c, grey.width);
    for (int r = 0; r < n; ++r) {
        const uint8_t* row =
            grey.data + static_cast<ptrdiff_t>(centre(place.top, r, grey.height)) * grey.stride;
        uint8_t* out = grid.data() + static_cast<size_t>(r + 1) * static_cast<size_t>(side) + 1;
        for (int c = 0; c < n; ++c)
            out[c] = row[columns[static_cast<size_t>(c)]];
    }
    return ZXing::ImageView(grid.data(), side, side, ZXing::ImageFormat::Lum);
}

// The first and the last dark pixel of a row, eight pixels at a time through
// the light parts; -1 and -1 when it has none.
std::pair<int, int> darkSpan(const uint8_t* row, int width) {
    constexpr uint64_t kHigh = 0x8080808080808080ULL; // every byte 128 or more: all light
    auto lightWord = [&](int x) {
        uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        return (word & kHigh) == kHigh;
    };
    int first = 0;
    while (first + 8 <= width && lightWord(first))
        first += 8;
    while (first < width && row[first] >= kDark)
        ++first;
    if (first == width) return {-1, -1};
    int last = width;
    while (last - 8 > first && lightWord(last - 8))
        last -= 8;
    --last;
    while (row[last] >= kDark)
        --last;
    return {first, last};
}

} // namespace

std::optional<SymbolPlace> findSymbol(const GreyPixels& grey) {
    if (!grey.data || grey.width <= 0 || grey.height <= 0) return std::nullopt;
    const int w = grey.width, h = grey.height;
    auto scanLine = [&](int y) { return grey.data + static_cast<ptrdiff_t>(y) * grey.stride; };
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const auto [first, last] = darkSpan(scanLine(y), w);
        if (first < 0) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return std::nullopt;
    const int width = right - left + 1, height = bottom - top + 1;
    if (std::abs(width - height) > std::max(2, width / 20)) return std::nullopt;
    // The finder pattern's top edge: a dark run of 7 modules from the left, on
    // the first dark row or the next (the edge itself may be blurred; with
    // one-pixel modules the next row is the pattern's inside).
    int run = 0;
    for (int y = top; y <= std::min(bottom, top + 1); ++y) {
        const uint8_t* row = scanLine(y);
        int r = 0;
        while (left + r <= right && row[left + r] < kDark) ++r;
        run = std::max(run, r);
    }
    if (run < 7) return std::nullopt;
    const double side = (width + height) / 2.0;
    const int version = static_cast<int>(std::lround((side / (run / 7.0) - 17) / 4));
    if (version < 1 || version > 40) return std::nullopt;
    const int modules = 17 + 4 * version;
    if (std::abs(side / modules * 7 - run) > std::max(2.0, 0.25 * run)) return std::nullopt;
    return SymbolPlace{static_cast<double>(left), static_cast<double>(top), side, modules};
}

ReadBack readBack(const GreyPixels& grey, const std::optional<SymbolPlace>& place, bool pureAllowed,
                  std::string_view gb) {
    if (!grey.data || grey.width <= 0 || grey.height <= 0) return ReadBack::NotRead;
    const std::string utf8 = gb18030::toUtf8Lossy(gb);
    if (place && pureAllowed && place->modulePixels() >= kPureModulePixels &&
        readsAs(sampledGrid(grey, *place), true, gb, utf8))
        return ReadBack::Reads;
    const ZXing::ImageView view(grey.data, grey.width, grey.height, ZXing::ImageFormat::Lum, grey.stride);
    if (!readsAs(view, false, gb, utf8)) return ReadBack::NotRead;
    const std::optional<bool> zbar = zbarReadsAs(grey, gb, utf8);
    if (!zbar) return ReadBack::ZbarMissing;
    return *zbar ? ReadBack::Reads : ReadBack::NotRead;
}

double luminance(SymbolColour c) {
    const double alpha = std::clamp(c.alpha, 0, 255) / 255.0;
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double channel = ((c.rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
        const double shown = channel * alpha + (1 - alpha);
        sum += weights[i] * (shown <= 0.04045 ? shown / 12.92 : std::pow((shown + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double contrastRatio(SymbolColour dark, SymbolColour light) {
    const double a = luminance(dark), b = luminance(light);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
