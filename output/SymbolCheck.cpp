#include "SymbolCheck.h"

#include "Text.h"

// zbar first: ZXing's error macros clash with zbar's C++ wrapper classes.
#include <zbar.h>

#include <ZXing/ReadBarcode.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <type_traits>
#include <vector>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct SymbolCheckText {
    Q_DECLARE_TR_FUNCTIONS(SymbolCheckText)
};

constexpr int kDark = 128; // grey values below this are dark modules
// Pure mode speaks for the plain readers only where modules are this wide: a
// smoothly scaled symbol of 3.3 to 4.5 pixels a module read in pure mode
// (and with zbar) while ZXing-C++'s ordinary reader found nothing.
constexpr double kPureModulePixels = 5;

// Modules of a symbol that carry codewords, function patterns and version
// information excluded (ISO/IEC 18004, 6.4.10, counted as qrcodegen does).
int rawDataModules(int version) {
    int result = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        result -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7) result -= 36;
    }
    return result;
}

// Whether the logo square lies over one of the symbol's alignment patterns
// (5 x 5 modules around the centres ISO/IEC 18004, annex E, lists; computed
// as qrcodegen does). zbar places its sampling grid by them, and a picture
// whose pattern is hidden may read in pure mode and with ZXing-C++ but not
// with zbar.
bool logoOverAlignment(const SymbolPlace& place, const std::optional<QRect>& logo) {
    const int version = (place.modules - 17) / 4;
    const double px = place.modulePixels();
    if (!logo || logo->isEmpty() || version < 2 || px <= 0) return false;
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres{6};
    for (int i = 1, at = place.modules - 7; i < count; ++i, at -= step)
        centres.insert(centres.begin() + 1, at);
    const QRectF square(*logo);
    for (int row : centres)
        for (int column : centres) {
            const bool finder = (row == 6 && column == 6) || (row == 6 && column == place.modules - 7) ||
                                (row == place.modules - 7 && column == 6);
            if (finder) continue;
            const QRectF pattern(place.left + (column - 2) * px, place.top + (row - 2) * px, 5 * px, 5 * px);
            if (square.intersects(pattern)) return true;
        }
    return false;
}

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

QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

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

double repairShare(char level) {
    switch (level) {
    case 'L': return 0.07;
    case 'M': return 0.15;
    case 'H': return 0.30;
    default: return 0.25;
    }
}

QStringList symbolHints(const SymbolPlace& place, const std::optional<QRect>& logo, double share) {
    QStringList hints;
    const double px = place.modulePixels();
    if (px > 0 && px < 3)
        hints << SymbolCheckText::tr("每个模块只有 %1 像素，少于 3 像素").arg(oneDecimal(px));
    if (logo && !logo->isEmpty() && px > 0) {
        // Every module the square touches counts as lost, function patterns
        // included: an overestimate, as a warning should be.
        auto span = [&](double from, double to) {
            const int first = std::max(0, static_cast<int>(std::floor(from / px)));
            const int last = std::min(place.modules - 1, static_cast<int>(std::ceil(to / px)) - 1);
            return std::max(0, last - first + 1);
        };
        const int covered = span(logo->left() - place.left, logo->left() + logo->width() - place.left) *
                            span(logo->top() - place.top, logo->top() + logo->height() - place.top);
        const int version = (place.modules - 17) / 4;
        const double repairable = share * rawDataModules(version);
        // A codeword lost in part is lost whole, and print and camera lose
        // more: more than 60 % of what the level repairs is too much for a logo.
        if (covered > 0.6 * repairable)
            hints << SymbolCheckText::tr("logo遮住 %1 个模块，约为纠错能力的 %2%")
                         .arg(covered)
                         .arg(static_cast<int>(std::lround(100.0 * covered / repairable)));
    }
    return hints;
}

namespace {

// The relative luminance of an sRGB colour, 0 black .. 1 white; a colour not
// opaque is laid over white first.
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

} // namespace

double contrastRatio(SymbolColour dark, SymbolColour light) {
    const double a = luminance(dark), b = luminance(light);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void colourCheck(SymbolCheck& check, SymbolColour dark, SymbolColour light) {
    const double ratio = contrastRatio(dark, light);
    if (ratio < kMinContrast) {
        check.poorContrast = true;
        check.hints << SymbolCheckText::tr("颜色对比度只有 %1:1，低于 %2:1").arg(oneDecimal(ratio)).arg(kMinContrast);
    }
    if (luminance(dark) > luminance(light)) check.hints << SymbolCheckText::tr("部分扫描器无法识别反色二维码");
}

QString SymbolCheck::reason() const {
    return hints.isEmpty() ? SymbolCheckText::tr("logo过大或内容过长")
                           : hints.join(SymbolCheckText::tr("；"));
}

QString SymbolCheck::warning() const {
    if (!passes()) return SymbolCheckText::tr("注意：此二维码可能无法扫描（%1）").arg(reason());
    if (!hints.isEmpty()) return SymbolCheckText::tr("提示：此二维码打印后可能难以扫描（%1）").arg(reason());
    return {};
}

SymbolCheck checkPixels(const GreyPixels& grey, std::string_view gb, const std::optional<QRect>& logo, double share) {
    SymbolCheck check;
    if (!grey.data || grey.width <= 0 || grey.height <= 0) {
        check.reads = false;
        return check;
    }
    const std::string utf8 = text::gbToUtf8(gb);
    const ZXing::ImageView view(grey.data, grey.width, grey.height, ZXing::ImageFormat::Lum, grey.stride);
    const std::optional<SymbolPlace> place = findSymbol(grey);
    if (place) check.hints = symbolHints(*place, logo, share);
    // Pure mode settles a symbol with no hint, wide modules and no alignment
    // pattern under the logo; anything marginal, and anything pure mode
    // cannot read, gets the verdict of plain readers: ZXing-C++'s ordinary
    // read (local binarizer, detection) and zbar must both read it.
    if (place && check.hints.isEmpty() && place->modulePixels() >= kPureModulePixels &&
        !logoOverAlignment(*place, logo)) {
        if (readsAs(sampledGrid(grey, *place), true, gb, utf8)) return check;
    }
    check.reads = readsAs(view, false, gb, utf8);
    if (check.reads) {
        const std::optional<bool> zbar = zbarReadsAs(grey, gb, utf8);
        if (!zbar) check.hints << SymbolCheckText::tr("无法载入 zbar，未能确认");
        check.reads = zbar.value_or(false);
    }
    return check;
}

QRect logoSquare(double centre, int s) {
    const int at = static_cast<int>(centre - s / 2.0);
    return QRect(at, at, s, s).normalized();
}
