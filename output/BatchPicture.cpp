#include "BatchPicture.h"

#include "Canvas.h"

#include <QPainter>
#include <QRect>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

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

// Lays a grey logo over a grey surface: the covered square goes through the
// painter in colour exactly as on a colour surface, then back to grey.
void drawGreyLogo(QImage& surface, const QImage& logo, int s) {
    const int at = static_cast<int>(kSide / 2.0 - s / 2.0);
    // A little more than the square, so that whatever the painter makes of an
    // odd side (a negative one included) lies inside the patch.
    const QRect square = QRect(at, at, s, s).normalized().adjusted(-2, -2, 2, 2).intersected(surface.rect());
    if (square.isEmpty()) return;
    QImage patch(square.size(), QImage::Format_RGB32);
    if (patch.isNull()) return;
    for (int y = 0; y < square.height(); ++y) {
        const uint8_t* grey = surface.constScanLine(square.top() + y) + square.left();
        auto* colour = reinterpret_cast<QRgb*>(patch.scanLine(y));
        for (int x = 0; x < square.width(); ++x) colour[x] = qRgb(grey[x], grey[x], grey[x]);
    }
    {
        QPainter p(&patch);
        p.translate(-square.left(), -square.top());
        drawLogo(p, logo, kSide / 2.0, s);
    }
    const QImage back = patch.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < square.height(); ++y)
        std::memcpy(surface.scanLine(square.top() + y) + square.left(), back.constScanLine(y),
                    static_cast<size_t>(square.width()));
}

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
        if (!handle_) return fail(error, QStringLiteral("JPEG 编码器无法启动"));
        const unsigned long bound = tjBufSize(image.width(), image.height(), subsampling);
        if (bound == static_cast<unsigned long>(-1)) return fail(error, QString::fromUtf8(tjGetErrorStr2(handle_)));
        if (capacity_ < bound) {
            tjFree(buffer_);
            buffer_ = tjAlloc(static_cast<int>(bound));
            capacity_ = buffer_ ? bound : 0;
            if (!buffer_) return fail(error, QStringLiteral("JPEG 编码内存不足"));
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

} // namespace

QImage batchSurface(const qr::QrCode& code, int engine, const QImage& logo, int s) {
    const bool grey = logo.isNull() || logo.allGray();
    QImage surface(kSide, kSide, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (surface.isNull()) return {};
    surface.fill(Qt::white);
    const QRect target = engine == 1 ? QRect(0, 0, kSide, kSide) : QRect(15, 15, 470, 470);
    if (code.matrix.width() > 0) {
        if (grey)
            drawSymbol<uint8_t>(surface, code.matrix, target, 0);
        else
            drawSymbol<QRgb>(surface, code.matrix, target, qRgb(0, 0, 0));
    }
    if (logo.isNull()) return surface;
    if (grey) {
        drawGreyLogo(surface, logo, s);
    } else {
        QPainter p(&surface);
        drawLogo(p, logo, kSide / 2.0, s);
    }
    return surface;
}

QByteArray encodeSurfaceJpeg(const QImage& surface, QString* error) {
    int pixelFormat, subsampling;
    if (surface.format() == QImage::Format_Grayscale8) {
        pixelFormat = TJPF_GRAY;
        subsampling = TJSAMP_GRAY;
    } else if (surface.format() == QImage::Format_RGB32) {
        pixelFormat = TJPF_BGRX; // 0xffRRGGBB in little-endian memory
        subsampling = TJSAMP_420;
    } else {
        if (error) *error = surface.isNull() ? QStringLiteral("没有可编码的图片") : QStringLiteral("图片格式无法编码为 JPEG");
        return {};
    }
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "TJPF_BGRX reads RGB32 as stored on little-endian machines");
    thread_local Compressor compressor;
    QByteArray jpeg = compressor.compress(surface, pixelFormat, subsampling, error);
    setJfifResolution(jpeg, surface);
    return jpeg;
}

QByteArray batchJpeg(const qr::QrCode& code, int engine, const QImage& logo, int s, QString* error) {
    const QImage surface = batchSurface(code, engine, logo, s);
    if (surface.isNull()) {
        if (error) *error = QStringLiteral("图片内存不足");
        return {};
    }
    return encodeSurfaceJpeg(surface, error);
}
