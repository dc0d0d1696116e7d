#include "BatchPicture.h"

#include "BlockJpeg.h"
#include "Canvas.h"
#include "SymbolCheck.h"

#include <QPainter>
#include <QRect>
#include <turbojpeg.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct BatchPictureText {
    Q_DECLARE_TR_FUNCTIONS(BatchPictureText)
};

constexpr int kSide = 500;     // the saved picture
constexpr int kSymbolSide = 600; // engine 1's picture, as the batch tools ask for it

// Where engine 1's 600 x 600 picture has its modules, as scaleMatrix lays them
// out, and which pixel drawPicture leaves white in any case: with no blank
// square asked for, the one pixel at (300, 300) counted from 1.
struct SymbolLayout {
    int modules = 0; // modules per side
    int scale = 1;   // pixels per module
    int origin = 0;  // first pixel of the first module, on both axes
    static constexpr int kBlankPixel = kSymbolSide / 2 - 1;

    explicit SymbolLayout(int side) : modules(side) {
        scale = std::max(1, kSymbolSide / (side + 4));
        origin = (kSymbolSide - side * scale) / 2;
    }
    // The module index of a picture pixel along one axis, -1 in the margin.
    int moduleAt(int pixel) const {
        const int offset = pixel - origin;
        return offset >= 0 && offset < modules * scale ? offset / scale : -1;
    }
};

// The source pixel that the painter takes for each target pixel when it draws a
// picture of sourceSide pixels into targetSide pixels without smoothing: a
// 16.16 fixed-point walk that starts half a target pixel in.
std::vector<int> nearestSource(int sourceSide, int targetSide) {
    const double ratio = static_cast<double>(sourceSide) / targetSide;
    const auto step = static_cast<uint32_t>(65536 * ratio);
    auto at = static_cast<uint32_t>(std::ceil(0.5 * ratio * 65536)) - 1;
    std::vector<int> source(static_cast<size_t>(targetSide));
    for (int& s : source) {
        s = std::min(static_cast<int>(at >> 16), sourceSide - 1);
        at += step;
    }
    return source;
}

// Fills the symbol's part of the white surface. Rows that show the same source
// row content are built once and then copied.
template <typename Pixel>
void drawSymbol(QImage& surface, const qr::ByteMatrix& matrix, const QRect& target, Pixel dark) {
    const SymbolLayout layout(matrix.width());
    const std::vector<int> sourceColumn = nearestSource(kSymbolSide, target.width());
    const std::vector<int> sourceRow = nearestSource(kSymbolSide, target.height());
    std::vector<int> moduleColumn(sourceColumn.size());
    for (size_t x = 0; x < sourceColumn.size(); ++x) moduleColumn[x] = layout.moduleAt(sourceColumn[x]);

    const uint8_t* cells = matrix.data();
    const Pixel* previous = nullptr;
    int previousModuleRow = -1;
    bool previousHadBlank = false;
    for (int y = 0; y < target.height(); ++y) {
        auto* row = reinterpret_cast<Pixel*>(surface.scanLine(target.top() + y)) + target.left();
        const int moduleRow = layout.moduleAt(sourceRow[static_cast<size_t>(y)]);
        if (moduleRow < 0) { // margin: stays white
            previous = nullptr;
            continue;
        }
        const bool hasBlank = sourceRow[static_cast<size_t>(y)] == SymbolLayout::kBlankPixel;
        if (previous && moduleRow == previousModuleRow && !hasBlank && !previousHadBlank) {
            std::memcpy(row, previous, sizeof(Pixel) * static_cast<size_t>(target.width()));
            continue;
        }
        const uint8_t* modules = cells + static_cast<ptrdiff_t>(moduleRow) * matrix.width();
        for (int x = 0; x < target.width(); ++x) {
            const int c = moduleColumn[static_cast<size_t>(x)];
            if (c >= 0 && modules[c] == 1 && !(hasBlank && sourceColumn[static_cast<size_t>(x)] == SymbolLayout::kBlankPixel))
                row[x] = dark;
        }
        previous = row;
        previousModuleRow = moduleRow;
        previousHadBlank = hasBlank;
    }
}

// The part of the picture a logo of side s can touch: a little more than its
// square, so that whatever the painter makes of an odd side lies inside; empty
// when nothing of it is on the picture. A negative side mirrors the logo, and
// then the painter's sampling shifts with the origin: for a side under 1 the
// patch is the whole picture, drawn where the picture is.
QRect logoPatch(int s) {
    const QRect picture(0, 0, kSide, kSide);
    if (s <= 0) return picture;
    return logoSquare(kSide / 2.0, s).adjusted(-2, -2, 2, 2).intersected(picture);
}

// The part `square` of a grey surface with the logo over it, painted in colour
// exactly as on a colour surface; null when memory runs out.
QImage paintedPatch(const QImage& surface, const QImage& logo, int s, const QRect& square) {
    QImage patch(square.size(), QImage::Format_RGB32);
    if (patch.isNull()) return {};
    for (int y = 0; y < square.height(); ++y) {
        const uint8_t* grey = surface.constScanLine(square.top() + y) + square.left();
        auto* colour = reinterpret_cast<QRgb*>(patch.scanLine(y));
        for (int x = 0; x < square.width(); ++x) colour[x] = qRgb(grey[x], grey[x], grey[x]);
    }
    QPainter p(&patch);
    p.translate(-square.left(), -square.top());
    drawLogo(p, logo, kSide / 2.0, s);
    return patch;
}

// Lays a grey logo over a grey surface: the covered square goes through the
// painter in colour, then back to grey.
void drawGreyLogo(QImage& surface, const QImage& logo, int s) {
    const QRect square = logoPatch(s);
    if (square.isEmpty()) return;
    const QImage patch = paintedPatch(surface, logo, s, square);
    if (patch.isNull()) return;
    const QImage back = patch.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < square.height(); ++y)
        std::memcpy(surface.scanLine(square.top() + y) + square.left(), back.constScanLine(y),
                    static_cast<size_t>(square.width()));
}

// libjpeg's RGB to YCbCr conversion in its 16-bit fixed point, with its
// rounding (a hair under a half for the colour differences, so that 255 stays
// 255), as libjpeg-turbo's vector code computes it too.
namespace ycc {
constexpr int kBits = 16;
constexpr int32_t fix(double x) { return static_cast<int32_t>(x * (1 << kBits) + 0.5); }
constexpr int32_t kHalf = 1 << (kBits - 1);
constexpr int32_t kCentre = 128 << kBits;
inline uint8_t luma(QRgb c) {
    return static_cast<uint8_t>((fix(0.299) * qRed(c) + fix(0.587) * qGreen(c) + fix(0.114) * qBlue(c) + kHalf) >> kBits);
}
inline int blueDifference(QRgb c) {
    return (-fix(0.16874) * qRed(c) - fix(0.33126) * qGreen(c) + fix(0.5) * qBlue(c) + kCentre + kHalf - 1) >> kBits;
}
inline int redDifference(QRgb c) {
    return (fix(0.5) * qRed(c) - fix(0.41869) * qGreen(c) - fix(0.08131) * qBlue(c) + kCentre + kHalf - 1) >> kBits;
}
} // namespace ycc

// A colour picture as the planes libjpeg-turbo makes of it for 4:2:0: luma at
// full size, the colour differences averaged over 2 x 2 pixels with a bias of 1
// and 2 in turn along a row.
struct ColourPlanes {
    static constexpr int kChromaSide = kSide / 2;
    QImage luma; // Format_Grayscale8, kSide x kSide
    std::vector<uint8_t> blue = std::vector<uint8_t>(kChromaSide * kChromaSide, 128);
    std::vector<uint8_t> red = std::vector<uint8_t>(kChromaSide * kChromaSide, 128);

    // Sets the pixels of `square` (even corners and sides) from `patch`.
    void set(const QRect& square, const QImage& patch) {
        for (int y = 0; y < square.height(); y += 2) {
            const auto* top = reinterpret_cast<const QRgb*>(patch.constScanLine(y));
            const auto* bottom = reinterpret_cast<const QRgb*>(patch.constScanLine(y + 1));
            uint8_t* lumaTop = luma.scanLine(square.top() + y) + square.left();
            uint8_t* lumaBottom = luma.scanLine(square.top() + y + 1) + square.left();
            const size_t chromaRow = static_cast<size_t>((square.top() + y) / 2) * kChromaSide;
            for (int x = 0; x < square.width(); x += 2) {
                const QRgb c[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
                lumaTop[x] = ycc::luma(c[0]);
                lumaTop[x + 1] = ycc::luma(c[1]);
                lumaBottom[x] = ycc::luma(c[2]);
                lumaBottom[x + 1] = ycc::luma(c[3]);
                const int column = (square.left() + x) / 2;
                const int bias = column % 2 == 0 ? 1 : 2;
                int b = bias, r = bias;
                for (QRgb pixel : c) {
                    b += ycc::blueDifference(pixel);
                    r += ycc::redDifference(pixel);
                }
                blue[chromaRow + static_cast<size_t>(column)] = static_cast<uint8_t>(b >> 2);
                red[chromaRow + static_cast<size_t>(column)] = static_cast<uint8_t>(r >> 2);
            }
        }
    }
};

// One compressor per thread, kept for the thread's life.
class Compressor {
public:
    Compressor() : handle_(tjInitCompress()) {}
    ~Compressor() {
        if (handle_) tjDestroy(handle_);
        tjFree(buffer_);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    QByteArray compress(const QImage& image, int pixelFormat, int subsampling, QString* error) {
        if (!handle_) return fail(error, BatchPictureText::tr("JPEG 编码器无法启动"));
        const unsigned long bound = tjBufSize(image.width(), image.height(), subsampling);
        if (bound == static_cast<unsigned long>(-1)) return fail(error, QString::fromUtf8(tjGetErrorStr2(handle_)));
        if (capacity_ < bound) {
            tjFree(buffer_);
            buffer_ = tjAlloc(static_cast<int>(bound));
            capacity_ = buffer_ ? bound : 0;
            if (!buffer_) return fail(error, BatchPictureText::tr("JPEG 编码内存不足"));
        }
        unsigned long size = capacity_;
        // Accurate DCT: Qt's writer uses libjpeg's default (the slow integer
        // transform), and equal transforms give equal bytes.
        if (tjCompress2(handle_, image.constBits(), image.width(), static_cast<int>(image.bytesPerLine()),
                        image.height(), pixelFormat, &buffer_, &size, subsampling, 75,
                        TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC) != 0)
            return fail(error, QString::fromUtf8(tjGetErrorStr2(handle_)));
        return QByteArray(reinterpret_cast<const char*>(buffer_), static_cast<qsizetype>(size));
    }

private:
    static QByteArray fail(QString* error, const QString& why) {
        if (error) *error = why;
        return {};
    }
    tjhandle handle_;
    unsigned char* buffer_ = nullptr;
    unsigned long capacity_ = 0;
};

// Qt's writer records the picture's resolution in the JFIF header as dots per
// inch; libjpeg-turbo writes "no unit, 1:1". The header has a fixed layout, so
// the four bytes are set in place.
void setJfifResolution(QByteArray& jpeg, const QImage& image) {
    static const char kApp0[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF";
    if (jpeg.size() < 20 || std::memcmp(jpeg.constData(), kApp0, sizeof kApp0) != 0) return;
    auto dpi = [](int dotsPerMeter) { return std::clamp(static_cast<int>(std::lround(dotsPerMeter * 0.0254)), 1, 65535); };
    const int x = dpi(image.dotsPerMeterX()), y = dpi(image.dotsPerMeterY());
    jpeg[13] = 1;
    jpeg[14] = static_cast<char>(x >> 8);
    jpeg[15] = static_cast<char>(x & 255);
    jpeg[16] = static_cast<char>(y >> 8);
    jpeg[17] = static_cast<char>(y & 255);
}

// White, with the symbol drawn in; null when memory runs out.
template <typename Pixel>
QImage symbolSurface(const qr::QrCode& code, int engine, QImage::Format format, Pixel dark) {
    QImage surface(kSide, kSide, format);
    if (surface.isNull()) return {};
    // White straight into the bytes: QImage::fill of a grey picture paints
    // through QPainter, at ten times the cost of the picture's own drawing.
    if (format == QImage::Format_Grayscale8)
        std::memset(surface.bits(), 0xff, static_cast<size_t>(surface.sizeInBytes()));
    else
        surface.fill(0xffffffffu);
    const QRect target = engine == 1 ? QRect(0, 0, kSide, kSide) : QRect(15, 15, 470, 470);
    if (code.matrix.width() > 0) drawSymbol<Pixel>(surface, code.matrix, target, dark);
    return surface;
}

QByteArray outOfMemory(QString* error, std::vector<uint8_t>* decodedLuma) {
    if (error) *error = BatchPictureText::tr("图片内存不足");
    if (decodedLuma) decodedLuma->clear();
    return {};
}

bool hasColour(const QImage& logo) { return !logo.isNull() && !logo.allGray(); }

// batchSurface, told whether the logo has colour.
QImage surfaceFor(const qr::QrCode& code, int engine, const QImage& logo, int s, bool colour) {
    if (colour) {
        QImage surface = symbolSurface<QRgb>(code, engine, QImage::Format_RGB32, qRgb(0, 0, 0));
        if (surface.isNull()) return {};
        QPainter p(&surface);
        drawLogo(p, logo, kSide / 2.0, s);
        return surface;
    }
    QImage surface = symbolSurface<uint8_t>(code, engine, QImage::Format_Grayscale8, 0);
    if (!surface.isNull() && !logo.isNull()) drawGreyLogo(surface, logo, s);
    return surface;
}

} // namespace

std::optional<QRect> batchLogoSquare(const QImage& logo, int s) {
    if (logo.isNull()) return std::nullopt;
    return logoSquare(kSide / 2.0, s);
}

QImage batchSurface(const qr::QrCode& code, int engine, const QImage& logo, int s) {
    return surfaceFor(code, engine, logo, s, hasColour(logo));
}

QByteArray encodeSurfaceJpeg(const QImage& surface, QString* error, std::vector<uint8_t>* decodedLuma) {
    QByteArray jpeg;
    // The grey encoder sets the plane or clears it; it keeps the buffer, so
    // that a row does not allocate and clear a new one.
    if (decodedLuma && surface.format() != QImage::Format_Grayscale8) decodedLuma->clear();
    if (surface.format() == QImage::Format_Grayscale8) {
        const blockjpeg::Plane plane{surface.constBits(), static_cast<int>(surface.bytesPerLine()), surface.width(),
                                     surface.height()};
        jpeg = blockjpeg::encode({&plane, 1}, error, decodedLuma);
    } else if (surface.format() == QImage::Format_RGB32) {
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "TJPF_BGRX reads RGB32 as stored on little-endian machines");
        thread_local Compressor compressor;
        jpeg = compressor.compress(surface, TJPF_BGRX, TJSAMP_420, error);
    } else {
        if (error)
            *error = surface.isNull() ? BatchPictureText::tr("没有可编码的图片")
                                      : BatchPictureText::tr("图片格式无法编码为 JPEG");
        return {};
    }
    setJfifResolution(jpeg, surface);
    return jpeg;
}

QByteArray batchJpeg(const qr::QrCode& code, int engine, const QImage& logo, int s, QString* error,
                     std::vector<uint8_t>* decodedLuma) {
    // A colour logo makes a colour JPEG of a grey picture with a colour square
    // in it: the planes are made straight, grey where the picture is grey
    // (luma the grey, both colour differences 128), converted only in the
    // square. The encoder fills the last block column from the last plane
    // column, where libjpeg-turbo would average the picture's last pixel with
    // itself; so a square that reaches the right edge goes the long way.
    const bool colour = hasColour(logo);
    const QRect square = logoPatch(s);
    if (colour && !square.isEmpty() && square.right() < kSide - 2) {
        ColourPlanes planes;
        planes.luma = symbolSurface<uint8_t>(code, engine, QImage::Format_Grayscale8, 0);
        if (planes.luma.isNull()) return outOfMemory(error, decodedLuma);
        const QRect even(QPoint(square.left() & ~1, square.top() & ~1), QPoint(square.right() | 1, square.bottom() | 1));
        const QImage patch = paintedPatch(planes.luma, logo, s, even);
        if (patch.isNull()) return outOfMemory(error, decodedLuma);
        planes.set(even, patch);
        constexpr int kHalf = ColourPlanes::kChromaSide;
        const blockjpeg::Plane three[3] = {
            {planes.luma.constBits(), static_cast<int>(planes.luma.bytesPerLine()), kSide, kSide},
            {planes.blue.data(), kHalf, kHalf, kHalf},
            {planes.red.data(), kHalf, kHalf, kHalf},
        };
        QByteArray jpeg = blockjpeg::encode(three, error, decodedLuma);
        setJfifResolution(jpeg, planes.luma);
        return jpeg;
    }
    const QImage surface = surfaceFor(code, engine, logo, s, colour);
    if (surface.isNull()) return outOfMemory(error, decodedLuma);
    return encodeSurfaceJpeg(surface, error, decodedLuma);
}
