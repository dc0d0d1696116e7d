#include "Decode.h"

#include "BentGrid.h"
#include "CoveredSymbol.h"
#include "Model1.h"
#include "MotionBlur.h"
#include "PictureFile.h"
#include "SymbolGrid.h"
#include "SymbolText.h"

// zbar first: ZXing's error macros clash with zbar's C++ wrapper classes.
#include <zbar.h>
#include <ZXing/ReadBarcode.h>

#include <QTransform>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace decoder {

namespace {

using namespace zbar;

// A symbol as one stage saw it: corners in that stage's picture.
struct Found {
    std::string text;
    Corners corners;
    int level = -1;
    int version = 0; // 0: read off the grid afterwards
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
        Found f;
        f.text = zxingText(r);
        const auto& p = r.position();
        f.corners = {QPointF(p.topLeft().x, p.topLeft().y), QPointF(p.topRight().x, p.topRight().y),
                     QPointF(p.bottomRight().x, p.bottomRight().y), QPointF(p.bottomLeft().x, p.bottomLeft().y)};
        const std::string level = r.ecLevel();
        f.level = level == "L" ? 0 : level == "M" ? 1 : level == "Q" ? 2 : level == "H" ? 3 : -1;
        out.push_back(std::move(f));
    }
    return out;
}

// Symbols that ZXing finds in a pure picture (one symbol on a light ground, as
// in scans and generated files) but cannot decode, read as QR Model 1 symbols,
// which ZXing-C++ 1.4 does not know.
std::vector<Found> readModel1Symbols(const QImage& gray) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setIsPure(true);
    hints.setReturnErrors(true);
    // A clean picture needs no local threshold; the global one costs far less
    // on the pictures without a symbol that get this far.
    hints.setBinarizer(ZXing::Binarizer::GlobalHistogram);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    std::vector<Found> out;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (r.isValid()) continue;
        // A pure symbol's position is its outermost module pixels.
        const auto& p = r.position();
        const Corners corners{QPointF(p.topLeft().x, p.topLeft().y), QPointF(p.topRight().x + 1, p.topRight().y),
                              QPointF(p.bottomRight().x + 1, p.bottomRight().y + 1),
                              QPointF(p.bottomLeft().x, p.bottomLeft().y + 1)};
        const int version = versionFromGrid(gray, corners);
        if (version < 1 || version > 14) continue;
        const int dimension = 17 + 4 * version;
        const std::optional<Model1Text> m = readModel1(modulesFromGrid(gray, corners, dimension), dimension);
        if (!m) continue;
        out.push_back(Found{m->text, corners, m->level, m->version});
    }
    return out;
}

// The modules (d x d, 1 dark) drawn clean and read by ZXing as a pure
// picture: a text only when ZXing's error correction accepts them. The
// finder patterns are drawn as every symbol has them: ZXing's pure-picture
// reader takes them as given (and stops the process on an assertion when a
// sampled one is not dark at its centre), and they hold no data.
std::vector<Found> readDrawn(std::vector<uint8_t> modules, int d) {
    for (const auto& [left, top] : {std::pair{0, 0}, std::pair{d - 7, 0}, std::pair{0, d - 7}})
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                modules[static_cast<size_t>((top + y) * d + left + x)] = std::max(std::abs(x - 3), std::abs(y - 3)) != 2;
    const int px = 4, quiet = 4, size = (d + 2 * quiet) * px;
    QImage clean(size, size, QImage::Format_Grayscale8);
    clean.fill(255);
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x)
            if (modules[static_cast<size_t>(y * d + x)])
                for (int k = 0; k < px; ++k) std::memset(clean.scanLine((quiet + y) * px + k) + (quiet + x) * px, 0, px);
    return readZXing(clean, ZXing::Binarizer::GlobalHistogram, true);
}

// Symbols on cloth and curved surfaces, whose finder patterns ZXing-C++ 1.4
// does not put together: located by their finder patterns, sampled piecewise
// for a bent module grid (BentGrid.h), drawn clean and read by ZXing as a pure
// picture. Kept only when ZXing's error correction accepts the modules; the
// version the finders' distance suggests may be one off either way.
std::vector<Found> readBentSymbols(const QImage& gray, const std::vector<FinderTriple>& triples) {
    std::vector<Found> out;
    // The two likeliest sets of finder patterns, three versions each: a large
    // symbol costs up to about 150 ms a version, so this bounds the stage.
    for (const FinderTriple& t : triples) {
        const QPointF centre = (t.centres[1] + t.centres[2]) / 2;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const Found& f) {
            const QPointF c = (f.corners[0] + f.corners[2]) / 2, a = f.corners[0] - f.corners[2];
            return std::hypot(c.x() - centre.x(), c.y() - centre.y()) < std::hypot(a.x(), a.y()) / 2;
        });
        if (seen) continue;
        std::vector<int> versions{t.version};
        if (t.version > 1) versions.push_back(t.version - 1);
        if (t.version < 40) versions.push_back(t.version + 1);
        for (int v : versions) {
            const Corners corners = t.corners(v);
            const std::vector<uint8_t> modules = bentModules(gray, corners, v);
            if (modules.empty()) continue;
            std::vector<Found> read = readDrawn(modules, 17 + 4 * v);
            if (read.empty()) continue;
            Found f = std::move(read.front());
            f.corners = corners;
            f.version = v;
            out.push_back(std::move(f));
            break;
        }
    }
    return out;
}

// Symbols seen at a steep angle (one side a third to a half shorter than the
// other), where ZXing-C++ 1.4 misjudges the module count or loses the
// alignment pattern: located by their finder patterns, sampled through one
// perspective transform (BentGrid.h) and read as a pure picture, kept only
// when ZXing's error correction accepts the modules. A grid that fails is
// sampled again piecewise, as a bent symbol's, from its corners.
std::vector<Found> readSteepSymbols(const QImage& gray) {
    // The grids of the likeliest sets of finder patterns, best placed first.
    std::vector<PerspectiveGrid> grids;
    for (const FinderTriple& t : finderTriples(gray, 8, true))
        for (PerspectiveGrid& g : perspectiveGrids(gray, t, 2)) grids.push_back(std::move(g));
    std::stable_sort(grids.begin(), grids.end(), [](const PerspectiveGrid& a, const PerspectiveGrid& b) { return a.score > b.score; });
    std::vector<Found> out;
    for (size_t k = 0; k < grids.size() && k < 4; ++k) {
        const PerspectiveGrid& g = grids[k];
        const QPointF centre = (g.corners[0] + g.corners[2]) / 2;
        const bool seen = std::any_of(out.begin(), out.end(), [&](const Found& f) {
            const QPointF c = (f.corners[0] + f.corners[2]) / 2, a = f.corners[0] - f.corners[2];
            return std::hypot(c.x() - centre.x(), c.y() - centre.y()) < std::hypot(a.x(), a.y()) / 2;
        });
        if (seen) continue;
        std::vector<Found> read = readDrawn(g.modules, 17 + 4 * g.version);
        if (read.empty()) {
            const std::vector<uint8_t> modules = bentModules(gray, g.corners, g.version);
            if (!modules.empty()) read = readDrawn(modules, 17 + 4 * g.version);
        }
        if (read.empty()) continue;
        Found f = std::move(read.front());
        f.corners = g.corners;
        f.version = g.version;
        out.push_back(std::move(f));
    }
    return out;
}

// Symbols smeared by the camera's motion (MotionBlur.h): the picture
// sharpened along the motion, read by ZXing; nothing is tried when the picture
// shows no motion blur.
std::vector<Found> readDeblurred(const QImage& gray) {
    std::vector<Found> found;
    forEachDeblurred(gray, [&](const QImage& sharp, double scale) {
        found = readZXing(sharp, ZXing::Binarizer::LocalAverage);
        for (Found& f : found)
            for (QPointF& c : f.corners) c *= scale;
        return !found.empty();
    });
    return found;
}

// Symbols one of whose finder patterns is lost (glare over it, a sticker):
// placed from the two found in the copy with its contrast evened out
// (BentGrid.h), read as a pure picture, kept only when ZXing's error
// correction accepts the modules.
std::vector<Found> readWithLostFinder(const QImage& normalised) {
    for (const PerspectiveGrid& g : lostFinderGrids(normalised, 3)) {
        std::vector<Found> read = readDrawn(g.modules, 17 + 4 * g.version);
        if (read.empty()) continue;
        read.front().corners = g.corners;
        read.front().version = g.version;
        read.resize(1);
        return read;
    }
    return {};
}

// zbar reads symbols zbar-side; `binary` asks for the symbols' raw bytes.
std::vector<Found> scanZbar(const std::vector<uint8_t>& packed, int width, int height, bool binary) {
    std::vector<Found> out;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // zbar built with D-Bus support sends every symbol it reads over the system
    // bus, and says "Connection Error (...)" on standard error when there is none.
    zbar_image_scanner_request_dbus(scanner, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, binary ? 1 : 0);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar_image_set_data(image, packed.data(), static_cast<unsigned long>(packed.size()), nullptr);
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

std::vector<Found> readZbar(const QImage& gray) {
    // zbar takes rows packed tight; a QImage pads each row to 4 bytes.
    const size_t w = static_cast<size_t>(gray.width());
    std::vector<uint8_t> packed(w * static_cast<size_t>(gray.height()));
    for (int y = 0; y < gray.height(); ++y) std::memcpy(packed.data() + w * static_cast<size_t>(y), gray.constScanLine(y), w);
    // zbar hands out the raw bytes of byte segments without an ECI (and text
    // converted by the ECI where there is one), read by the common rule;
    // where that leaves them to the reader, zbar's own guess of the character
    // set, which turns short UTF-8 texts into nonsense, is asked for.
    std::vector<Found> out = scanZbar(packed, gray.width(), gray.height(), true);
    bool guessed = false;
    for (Found& f : out) {
        if (std::optional<std::string> text = unmarkedText(f.text))
            f.text = std::move(*text);
        else
            guessed = true, f.text.clear();
    }
    if (!guessed) return out;
    std::vector<Found> converted = scanZbar(packed, gray.width(), gray.height(), false);
    if (converted.size() != out.size()) return {};
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].text.empty()) out[i].text = converted[i].text;
    return out;
}

QImage scaled(const QImage& gray, double factor) {
    return gray.scaled(std::max(1, static_cast<int>(gray.width() * factor)),
                       std::max(1, static_cast<int>(gray.height() * factor)), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

// Mean over a (2r+1)^2 box around each pixel: a low-pass at full size, which
// melts a screen's pixel grid and moire into the modules.
QImage boxBlurred(const QImage& gray, int r) {
    const int w = gray.width(), h = gray.height();
    QImage across(w, h, QImage::Format_Grayscale8), out(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const uchar* row = gray.constScanLine(y);
        uchar* o = across.scanLine(y);
        int sum = 0, n = 0;
        for (int x = 0; x < std::min(w, r); ++x, ++n) sum += row[x];
        for (int x = 0; x < w; ++x) {
            if (x + r < w) sum += row[x + r], ++n;
            if (x - r - 1 >= 0) sum -= row[x - r - 1], --n;
            o[x] = static_cast<uchar>(sum / n);
        }
    }
    std::vector<int> sum(static_cast<size_t>(w), 0);
    int n = 0;
    for (int y = 0; y < std::min(h, r); ++y, ++n)
        for (int x = 0; x < w; ++x) sum[static_cast<size_t>(x)] += across.constScanLine(y)[x];
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const uchar* add = across.constScanLine(y + r);
            for (int x = 0; x < w; ++x) sum[static_cast<size_t>(x)] += add[x];
            ++n;
        }
        if (y - r - 1 >= 0) {
            const uchar* drop = across.constScanLine(y - r - 1);
            for (int x = 0; x < w; ++x) sum[static_cast<size_t>(x)] -= drop[x];
            --n;
        }
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x) o[x] = static_cast<uchar>(sum[static_cast<size_t>(x)] / n);
    }
    return out;
}

// A Gaussian low-pass of sigma 1 (the binomial kernel 1 4 6 4 1 across and
// down, edges repeated): where a box's square corners leave a photographed
// screen's sub-pixel beat standing, its smooth fall-off removes it.
QImage gaussianBlurred(const QImage& gray) {
    const int w = gray.width(), h = gray.height();
    QImage across(w, h, QImage::Format_Grayscale8), out(w, h, QImage::Format_Grayscale8);
    auto at = [](int i, int n) { return std::clamp(i, 0, n - 1); };
    for (int y = 0; y < h; ++y) {
        const uchar* row = gray.constScanLine(y);
        uchar* o = across.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int sum = row[at(x - 2, w)] + 4 * row[at(x - 1, w)] + 6 * row[x] + 4 * row[at(x + 1, w)] +
                            row[at(x + 2, w)];
            o[x] = static_cast<uchar>((sum + 8) / 16);
        }
    }
    for (int y = 0; y < h; ++y) {
        const uchar* r[5];
        for (int i = 0; i < 5; ++i) r[i] = across.constScanLine(at(y + i - 2, h));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            o[x] = static_cast<uchar>((r[0][x] + 4 * r[1][x] + 6 * r[2][x] + 4 * r[3][x] + r[4][x] + 8) / 16);
    }
    return out;
}

// Local contrast normalisation: each pixel against the mean and deviation of a
// window around it, so glare and washed-out corners keep their modules apart.
QImage contrastNormalised(const QImage& gray, int radius) {
    const int w = gray.width(), h = gray.height();
    const size_t stride = static_cast<size_t>(w) + 1;
    std::vector<uint64_t> sum(stride * static_cast<size_t>(h + 1)), sq(sum.size());
    for (int y = 0; y < h; ++y) {
        const uchar* row = gray.constScanLine(y);
        uint64_t rs = 0, rq = 0;
        for (int x = 0; x < w; ++x) {
            rs += row[x];
            rq += uint64_t(row[x]) * row[x];
            const size_t i = stride * static_cast<size_t>(y + 1) + static_cast<size_t>(x + 1);
            sum[i] = sum[i - stride] + rs;
            sq[i] = sq[i - stride] + rq;
        }
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - radius), y1 = std::min(h, y + radius + 1);
        const uchar* row = gray.constScanLine(y);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - radius), x1 = std::min(w, x + radius + 1);
            auto box = [&](const std::vector<uint64_t>& t) {
                return t[stride * y1 + x1] - t[stride * y0 + x1] - t[stride * y1 + x0] + t[stride * y0 + x0];
            };
            const double n = double(x1 - x0) * (y1 - y0);
            const double mean = box(sum) / n;
            const double var = std::max(0.0, box(sq) / n - mean * mean);
            const double v = 128.0 + 60.0 * (row[x] - mean) / (std::sqrt(var) + 8.0);
            o[x] = static_cast<uchar>(std::clamp(v, 0.0, 255.0));
        }
    }
    return out;
}

// A stage reads one prepared picture and says how its pixels map onto the
// decoded picture: x' = (mirrored ? width - x : x) * scale, y' = y * scale.
struct View {
    QImage image;
    double scale = 1.0;
    bool mirrored = false;
};

std::vector<Found> mappedBack(std::vector<Found> found, const View& v) {
    for (Found& f : found)
        for (QPointF& p : f.corners) {
            if (v.mirrored) p.setX(v.image.width() - p.x());
            p *= v.scale;
        }
    return found;
}

View mirroredView(View v) {
    v.image = v.image.mirrored(true, false);
    v.mirrored = !v.mirrored;
    return v;
}

View invertedView(View v) {
    v.image.invertPixels();
    return v;
}

// Every added stage works on a copy at most this long, averaged down.
constexpr int kStageLongSide = 1600;

View cappedView(const QImage& gray) {
    const int longSide = std::max(gray.width(), gray.height());
    if (longSide <= kStageLongSide) return {gray, 1.0, false};
    const int k = (longSide + kStageLongSide - 1) / kStageLongSide;
    return {averagedDown(gray, k), double(k), false};
}

// PSYQRDCD_TRACE=1 prints each stage's time and finds on standard error;
// PSYQRDCD_TRACE=all runs every stage, for measuring their yields.
int tracing() {
    static const int level = [] {
        const char* v = std::getenv("PSYQRDCD_TRACE");
        return !v ? 0 : std::strcmp(v, "all") == 0 ? 2 : 1;
    }();
    return level;
}

} // namespace

std::vector<Symbol> decodePicture(const QImage& gray, double scale) {
    if (gray.isNull()) return {};
    std::vector<Found> found;

    using ZXing::Binarizer;
    const View full{gray, 1.0, false};
    // Copies made when a stage first needs them (most pictures never get past
    // the first stage), then shared.
    std::optional<View> smallView, invertedSmall, mirroredSmall, normalised;
    auto cappedCopy = [&]() -> const View& {
        if (!smallView) smallView = cappedView(gray);
        return *smallView;
    };
    auto shortSide = [&] { return std::min(cappedCopy().image.width(), cappedCopy().image.height()); };
    auto invertedCopy = [&]() -> const View& {
        if (!invertedSmall) invertedSmall = invertedView(cappedCopy());
        return *invertedSmall;
    };
    auto mirroredCopy = [&]() -> const View& {
        if (!mirroredSmall) mirroredSmall = mirroredView(cappedCopy());
        return *mirroredSmall;
    };
    auto contrastNormalisedCopy = [&]() -> const View& {
        if (!normalised)
            normalised = View{contrastNormalised(cappedCopy().image, std::max(4, shortSide() / 24)), cappedCopy().scale,
                              false};
        return *normalised;
    };
    // The two likeliest sets of finder patterns in the capped copy, for the
    // stages that place a symbol themselves.
    std::optional<std::vector<FinderTriple>> triples;
    auto cappedTriples = [&]() -> const std::vector<FinderTriple>& {
        if (!triples) triples = finderTriples(cappedCopy().image, 2);
        return *triples;
    };
    auto readWithZXing = [](const View& v, Binarizer b = Binarizer::LocalAverage) {
        return mappedBack(readZXing(v.image, b), v);
    };
    auto readWithZbar = [](const View& v) { return mappedBack(readZbar(v.image), v); };
    // A low-pass of the capped copy: screens' pixel grids and moire fade out.
    auto lowPass = [&](int k) {
        return readWithZXing(View{averagedDown(cappedCopy().image, k), cappedCopy().scale * k, false});
    };
    auto upscaled = [&](double f) {
        return readWithZXing(View{scaled(cappedCopy().image, f), cappedCopy().scale / f, false});
    };

    // After ZXing-C++ on the picture as it is, the stages run in the order of
    // what each adds per millisecond over the ones before it, measured on the
    // photographs and the synthetic hard set (bench/hard_set.py, with
    // PSYQRDCD_TRACE=all): a low-passed copy, a box blur (screens, moire),
    // inverted, mirrored, a global histogram, zbar, local contrast (glare,
    // washed-out light), enlarged small pictures, a Gaussian low-pass (photos
    // of screens whose moire a box blur leaves), and last QR Model 1, which
    // the libraries do not read (on a picture without a symbol it costs four
    // pure-picture passes of ZXing, 10 ms in all at 1600 px), then symbols on
    // cloth and curved surfaces, located by our own finder search and sampled
    // piecewise, then symbols seen at a steep angle, sampled through one
    // perspective transform (on a picture without a symbol, about 2 % of what
    // ZXing alone costs), then symbols whose centre a logo covers, read with
    // the covered codewords erased, from the finder patterns the bent-symbol
    // stage found (nothing more on a picture without a symbol, where it finds
    // none), then symbols with one finder pattern lost under glare, placed
    // from the two others in the contrast-evened copy, and last symbols
    // smeared by the camera's motion, sharpened along it (on 4000 x 3000
    // noise the two cost about 6.5 % and 2.5 % of the instructions plain
    // ZXing takes: a finder search that finds no pair, and a motion estimate
    // that finds no motion). Stages that added nothing
    // over these (a global threshold, other low-pass sizes, zbar on inverted
    // and normalised copies) are left out.
    auto blurred = [&](int r) {
        return readWithZXing(View{boxBlurred(cappedCopy().image, r), cappedCopy().scale, false});
    };
    const std::vector<std::pair<const char*, std::function<std::vector<Found>()>>> stages = {
        {"zxing", [&] { return readWithZXing(full); }},
        {"zxing-lowpass-3", [&] { return lowPass(3); }},
        {"zxing-blur-1", [&] { return blurred(1); }},
        {"zxing-inverted", [&] { return readWithZXing(invertedCopy()); }},
        {"zxing-mirrored", [&] { return readWithZXing(mirroredCopy()); }},
        {"zxing-mirrored-inverted", [&] { return readWithZXing(invertedView(mirroredCopy())); }},
        {"zxing-global", [&] { return readWithZXing(cappedCopy(), Binarizer::GlobalHistogram); }},
        {"zxing-blur-2", [&] { return blurred(2); }},
        {"zbar", [&] { return readWithZbar(cappedCopy()); }},
        {"zxing-lcn", [&] { return readWithZXing(contrastNormalisedCopy()); }},
        {"zxing-up-2", [&] { return shortSide() < 600 ? upscaled(2.0) : std::vector<Found>{}; }},
        {"zxing-gauss-1",
         [&] { return readWithZXing(View{gaussianBlurred(cappedCopy().image), cappedCopy().scale, false}); }},
        {"model-1", [&] {
             // Modules of a small picture enlarged to several pixels, so that
             // the grid can be sampled.
             const int k = shortSide() < 200 ? 4 : 1;
             const View& capped = cappedCopy();
             const View v = k == 1 ? capped
                                   : View{capped.image.scaled(capped.image.width() * k, capped.image.height() * k),
                                          capped.scale / k, false};
             // ZXing places a pure symbol only when it stands upright: the
             // picture turned a quarter at a time, for labels scanned sideways.
             for (int degrees : {0, 90, 180, 270}) {
                 const QTransform turn = QImage::trueMatrix(QTransform().rotate(degrees), v.image.width(), v.image.height());
                 std::vector<Found> found = readModel1Symbols(degrees ? v.image.transformed(turn) : v.image);
                 if (found.empty()) continue;
                 const QTransform back = turn.inverted();
                 for (Found& f : found)
                     for (QPointF& c : f.corners) c = back.map(c) * v.scale;
                 return found;
             }
             return std::vector<Found>{};
         }},
        {"bent", [&] { return mappedBack(readBentSymbols(cappedCopy().image, cappedTriples()), cappedCopy()); }},
        {"perspective", [&] { return mappedBack(readSteepSymbols(cappedCopy().image), cappedCopy()); }},
        // Symbols under a logo: the covered codewords erased (CoveredSymbol.h).
        {"covered", [&] {
             std::vector<Found> out;
             for (const MendedSymbol& m : coveredSymbols(cappedCopy().image, cappedTriples()))
                 for (Found& f : readDrawn(m.modules, 17 + 4 * m.version))
                     out.push_back({std::move(f.text), m.corners, f.level, m.version});
             return mappedBack(std::move(out), cappedCopy());
         }},
        {"lost-finder", [&] {
             return mappedBack(readWithLostFinder(contrastNormalisedCopy().image), contrastNormalisedCopy());
         }},
        {"motion-blur", [&] { return mappedBack(readDeblurred(cappedCopy().image), cappedCopy()); }},
    };
    const char* winner = "none";
    std::vector<Found> first;
    for (const auto& [name, run] : stages) {
        const auto start = std::chrono::steady_clock::now();
        found = run();
        if (first.empty()) first = found;
        if (tracing())
            std::fprintf(stderr, "stage %s %.1f ms %zu\n", name,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), found.size());
        if (!found.empty() && tracing() == 2 && std::strcmp(winner, "none") == 0) winner = name;
        if (!found.empty() && tracing() < 2) {
            winner = name;
            break;
        }
    }
    if (tracing()) std::fprintf(stderr, "winner %s\n", winner);
    found = std::move(first);

    std::vector<Symbol> out;
    for (Found& f : found) {
        Symbol s;
        s.text = std::move(f.text);
        for (size_t i = 0; i < 4; ++i) {
            s.corners[2 * i] = static_cast<int>(std::lround(f.corners[i].x() * scale));
            s.corners[2 * i + 1] = static_cast<int>(std::lround(f.corners[i].y() * scale));
        }
        s.version = f.version > 0 ? f.version : versionFromGrid(gray, f.corners);
        s.level = f.level >= 0 ? f.level : levelFromGrid(gray, f.corners, s.version);
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace decoder
