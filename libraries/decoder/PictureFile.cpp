#include "PictureFile.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <dlfcn.h>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace decoder {

namespace {

enum class Format { Unknown, Jpeg, Png, Gif, Tiff, Bmp, Webp };

// The format from the file's first bytes.
Format sniff(const unsigned char* b, size_t n) {
    auto starts = [&](const char* sig, size_t len, size_t at = 0) {
        return n >= at + len && std::memcmp(b + at, sig, len) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3)) return Format::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8)) return Format::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Format::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return Format::Tiff;
    if (starts("BM", 2)) return Format::Bmp;
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return Format::Webp;
    return Format::Unknown;
}

const char* qtName(Format f) {
    switch (f) {
    case Format::Jpeg: return "jpeg";
    case Format::Png: return "png";
    case Format::Gif: return "gif";
    case Format::Tiff: return "tiff";
    case Format::Bmp: return "bmp";
    case Format::Webp: return "webp";
    case Format::Unknown: break;
    }
    return "";
}

// The smallest whole factor k that brings a w x h picture within `budget` pixels.
int shrinkFactor(long long w, long long h, long long budget) {
    int k = 1;
    while (((w + k - 1) / k) * ((h + k - 1) / k) > budget) ++k;
    return k;
}

} // namespace

QImage averagedDown(const QImage& gray, int k) {
    if (k <= 1) return gray;
    const int w = gray.width(), h = gray.height();
    const int ow = (w + k - 1) / k, oh = (h + k - 1) / k;
    QImage out(ow, oh, QImage::Format_Grayscale8);
    if (out.isNull()) return out;
    std::vector<uint32_t> sum(static_cast<size_t>(ow));
    for (int oy = 0; oy < oh; ++oy) {
        std::fill(sum.begin(), sum.end(), 0u);
        const int y0 = oy * k, y1 = std::min(h, y0 + k);
        for (int y = y0; y < y1; ++y) {
            const uchar* row = gray.constScanLine(y);
            for (int ox = 0, x = 0; ox < ow; ++ox) {
                uint32_t s = 0;
                for (const int end = std::min(w, x + k); x < end; ++x) s += row[x];
                sum[static_cast<size_t>(ox)] += s;
            }
        }
        uchar* o = out.scanLine(oy);
        for (int ox = 0; ox < ow; ++ox) {
            const int cols = std::min(w, (ox + 1) * k) - ox * k;
            o[ox] = static_cast<uchar>(sum[static_cast<size_t>(ox)] / static_cast<uint32_t>(cols * (y1 - y0)));
        }
    }
    return out;
}

namespace {

// Gray of a decoded picture; transparent pixels are blended onto white.
QImage grayOf(QImage picture) {
    if (picture.isNull()) return {};
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_Grayscale8);
    picture.convertTo(QImage::Format_ARGB32);
    QImage out(picture.size(), QImage::Format_Grayscale8);
    if (out.isNull()) return out;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const int a = qAlpha(in[x]);
            o[x] = static_cast<uchar>((qGray(in[x]) * a + 255 * (255 - a)) / 255);
        }
    }
    return out;
}

// ---- PNG through libpng, row by row -----------------------------------------

struct PngJob {
    int fd = -1;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> pixels; // one row, or the whole picture when interlaced
    std::vector<uint32_t> sums;
    QImage out;
    int code = -3;
    ~PngJob() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void pngRead(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    while (length > 0) {
        const ssize_t n = ::read(job->fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) png_error(png, "cut short");
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Blends a gray+alpha row onto white in place; returns the gray row.
const uint8_t* flatten(uint8_t* row, png_uint_32 width, int channels) {
    if (channels == 1) return row;
    for (png_uint_32 x = 0; x < width; ++x) {
        const unsigned v = row[2 * x], a = row[2 * x + 1];
        row[x] = static_cast<uint8_t>((v * a + 255 * (255 - a)) / 255);
    }
    return row;
}

// Runs under libpng's error jump: nothing here owns memory; PngJob does.
void decodePng(PngJob& job) {
    if (setjmp(png_jmpbuf(job.png))) return; // job.code says how far it got
    png_set_read_fn(job.png, &job, pngRead);
    png_set_user_limits(job.png, 1'000'000, 1'000'000);
    png_set_chunk_malloc_max(job.png, kPngChunkBytes);
    png_set_chunk_cache_max(job.png, 64);
    png_set_benign_errors(job.png, 1);
    png_set_crc_action(job.png, PNG_CRC_DEFAULT, PNG_CRC_QUIET_USE);
    // Ancillary chunks are of no use here: skip them without holding them.
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    static const png_byte ignored[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0tIME\0pHYs\0hIST\0sBIT\0"
                                      "oFFs\0pCAL\0sCAL\0cHRM\0gAMA\0sRGB\0bKGD";
    png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, ignored, static_cast<int>(sizeof ignored / 5));
    png_read_info(job.png, job.info);

    const png_uint_32 w = png_get_image_width(job.png, job.info);
    const png_uint_32 h = png_get_image_height(job.png, job.info);
    if (static_cast<long long>(w) * h > kMaxClaimedPixels) {
        job.code = -5;
        return;
    }
    png_set_expand(job.png); // palette, low bit depths and tRNS to 8-bit with alpha
    png_set_scale_16(job.png);
    png_set_rgb_to_gray_fixed(job.png, 1, -1, -1);
    const int passes = png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    const int channels = png_get_channels(job.png, job.info); // 1 gray or 2 gray+alpha
    if (channels != 1 && channels != 2) return;
    const size_t rowBytes = png_get_rowbytes(job.png, job.info);

    const int k = shrinkFactor(w, h, kWorkingPixels);
    const int ow = static_cast<int>((w + k - 1) / k), oh = static_cast<int>((h + k - 1) / k);

    if (passes > 1) {
        // Interlaced rows come in several passes over the whole picture.
        if (static_cast<long long>(w) * h > kFullDecodePixels) {
            job.code = -5;
            return;
        }
        job.pixels.resize(rowBytes * h);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < h; ++y) png_read_row(job.png, job.pixels.data() + rowBytes * y, nullptr);
        QImage full(static_cast<int>(w), static_cast<int>(h), QImage::Format_Grayscale8);
        if (full.isNull()) {
            job.code = -5;
            return;
        }
        for (png_uint_32 y = 0; y < h; ++y)
            std::memcpy(full.scanLine(static_cast<int>(y)), flatten(job.pixels.data() + rowBytes * y, w, channels), w);
        job.pixels = {};
        job.out = averagedDown(full, k);
        job.code = job.out.isNull() ? -5 : 0;
        return;
    }

    job.out = QImage(ow, oh, QImage::Format_Grayscale8);
    if (job.out.isNull()) {
        job.code = -5;
        return;
    }
    job.pixels.resize(rowBytes);
    job.sums.assign(static_cast<size_t>(ow), 0);
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(job.png, job.pixels.data(), nullptr);
        const uint8_t* row = flatten(job.pixels.data(), w, channels);
        if (k == 1) {
            std::memcpy(job.out.scanLine(static_cast<int>(y)), row, w);
            continue;
        }
        for (png_uint_32 ox = 0, x = 0; x < w; ++ox) {
            uint32_t sum = 0;
            for (const png_uint_32 end = std::min<png_uint_32>(w, x + k); x < end; ++x) sum += row[x];
            job.sums[ox] += sum;
        }
        const png_uint_32 rowsIn = y % k + 1;
        if (rowsIn == static_cast<png_uint_32>(k) || y + 1 == h) {
            uchar* o = job.out.scanLine(static_cast<int>(y / k));
            for (int ox = 0; ox < ow; ++ox) {
                const png_uint_32 cols = std::min<png_uint_32>(w, static_cast<png_uint_32>(ox + 1) * k) - ox * k;
                o[ox] = static_cast<uchar>(job.sums[static_cast<size_t>(ox)] / (cols * rowsIn));
            }
            std::fill(job.sums.begin(), job.sums.end(), 0u);
        }
    }
    // Whatever follows the last row (text, IEND) is not read at all.
    job.code = 0;
}

int loadPng(int fd, QImage& gray, double& scale) {
    PngJob job;
    job.fd = fd;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!job.png) return -5;
    job.info = png_create_info_struct(job.png);
    if (!job.info) return -5;
    decodePng(job);
    if (job.code == 0) {
        scale = double(png_get_image_width(job.png, job.info)) / job.out.width();
        gray = std::move(job.out);
    }
    return job.code;
}

// ---- JPEG through libjpeg, within its memory bound ----------------------------

struct JpegErrors {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
// Warnings ("Corrupt JPEG data: ...") and traces are dropped, never printed.
void jpegMessage(j_common_ptr, int) {}
void jpegOutput(j_common_ptr) {}

struct JpegJob {
    std::FILE* file = nullptr;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    bool created = false;
    std::vector<uint8_t> row; // one CMYK row
    QImage out;
    int orientation = 1; // EXIF, 1..8
    int code = -3;
    ~JpegJob() {
        if (created) jpeg_destroy_decompress(&info);
        if (file) std::fclose(file);
    }
};

uint16_t exifWord(const uint8_t* p, bool big) { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
uint32_t exifLong(const uint8_t* p, bool big) {
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The orientation tag (0x0112) of an APP1 "Exif" marker's first directory; 1
// when there is none or it makes no sense.
int exifOrientation(const jpeg_saved_marker_ptr markers) {
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        const uint8_t* tiff = m->data + 6;
        const size_t size = m->data_length - 6;
        const bool big = tiff[0] == 'M';
        if ((tiff[0] != 'M' && tiff[0] != 'I') || tiff[1] != tiff[0]) return 1;
        const uint32_t ifd = exifLong(tiff + 4, big);
        if (ifd > size || size - ifd < 2) return 1;
        const unsigned count = exifWord(tiff + ifd, big);
        for (unsigned e = 0; e < count; ++e) {
            const size_t at = ifd + 2 + size_t{12} * e;
            if (at + 12 > size) return 1;
            if (exifWord(tiff + at, big) == 0x0112) {
                const int value = exifWord(tiff + at + 8, big);
                return value >= 1 && value <= 8 ? value : 1;
            }
        }
        return 1;
    }
    return 1;
}

// The gray picture turned upright as the EXIF orientation says (mirrored
// first, then turned a quarter clockwise, as Qt's readers do).
QImage upright(QImage gray, int orientation) {
    if (orientation <= 1 || gray.isNull()) return gray;
    if (orientation == 8) return gray.transformed(QTransform().rotate(270)).convertToFormat(QImage::Format_Grayscale8);
    if (orientation == 2 || orientation == 5) gray = gray.mirrored(true, false);
    if (orientation == 3) gray = gray.mirrored(true, true);
    if (orientation == 4 || orientation == 7) gray = gray.mirrored(false, true);
    if (orientation >= 5) gray = gray.transformed(QTransform().rotate(90)).convertToFormat(QImage::Format_Grayscale8);
    return gray;
}

// Runs under libjpeg's error jump: nothing here owns memory; JpegJob does.
void decodeJpeg(JpegJob& job) {
    jpeg_decompress_struct& info = job.info;
    info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = jpegFail;
    job.errors.manager.emit_message = jpegMessage;
    job.errors.manager.output_message = jpegOutput;
    if (setjmp(job.errors.jump)) return; // job.code says how far it got
    jpeg_create_decompress(&info);
    job.created = true;
    info.mem->max_memory_to_use = kJpegMemoryBytes;
    jpeg_stdio_src(&info, job.file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return;
    job.orientation = exifOrientation(info.marker_list);
    const long long w = info.image_width, h = info.image_height;
    if (w < 1 || h < 1) return;
    if (w * h > kMaxClaimedPixels) {
        job.code = -5;
        return;
    }
    // A progressive JPEG, or one in several scans, keeps every coefficient of
    // the whole picture (whatever the output scale) until the last scan.
    if ((info.progressive_mode || jpeg_has_multiple_scans(&info)) && w * h > kFullDecodePixels) {
        job.code = -5;
        return;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    int k = 1; // libjpeg scales by 1/2, 1/4 or 1/8 itself
    while (k < 8 && ((w + k - 1) / k) * ((h + k - 1) / k) > kWorkingPixels) k *= 2;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(k);
    info.dct_method = JDCT_ISLOW;
    job.code = -5; // from here on a failure is libjpeg running out of its memory
    jpeg_start_decompress(&info);
    job.code = -3; // or the data being damaged
    job.out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                     QImage::Format_Grayscale8);
    if (job.out.isNull()) {
        job.code = -5;
        return;
    }
    if (cmyk) job.row.resize(size_t{4} * info.output_width);
    while (info.output_scanline < info.output_height) {
        uchar* line = job.out.scanLine(static_cast<int>(info.output_scanline));
        JSAMPROW rows[1] = {cmyk ? job.row.data() : line};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return;
        if (!cmyk) continue;
        // Adobe's inverted CMYK, as Qt reads it.
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            const uint8_t* p = job.row.data() + 4 * x;
            const int key = p[3];
            line[x] = static_cast<uchar>(qGray(p[0] * key / 255, p[1] * key / 255, p[2] * key / 255));
        }
    }
    job.code = 0; // whatever follows the last row is not read at all
}

int loadJpeg(int fd, QImage& gray, double& scale) {
    JpegJob job;
    const int copy = ::dup(fd);
    if (copy < 0 || !(job.file = ::fdopen(copy, "rb"))) {
        if (copy >= 0) ::close(copy);
        return -2;
    }
    decodeJpeg(job);
    if (job.code != 0) return job.code;
    const long long w = job.info.image_width, h = job.info.image_height;
    gray = upright(std::move(job.out), job.orientation);
    if (gray.isNull()) return -5;
    gray = averagedDown(gray, shrinkFactor(gray.width(), gray.height(), kWorkingPixels));
    if (gray.isNull()) return -5;
    scale = double(std::max(w, h)) / std::max(gray.width(), gray.height());
    return 0;
}

// ---- Everything else through Qt's readers -------------------------------------

// libtiff, which Qt's TIFF reader loads, prints its warnings and errors about
// a damaged file on standard error itself: once it is loaded, its handlers
// are emptied (the file's answer, -3, says what failed).
void quietLibtiff() {
    static std::atomic<bool> quiet{false};
    if (quiet) return;
    void* tiff = ::dlopen("libtiff.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!tiff) return;
    using Handler = void (*)(const char*, const char*, va_list);
    using SetHandler = Handler (*)(Handler);
    for (const char* name : {"TIFFSetWarningHandler", "TIFFSetErrorHandler"})
        if (auto* set = reinterpret_cast<SetHandler>(::dlsym(tiff, name))) set(nullptr);
    ::dlclose(tiff);
    quiet = true;
}

int loadWithQt(int fd, Format format, QImage& gray, double& scale) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return -2;
    QImageReader reader(&file, qtName(format));
    if (format == Format::Tiff) {
        (void)reader.canRead(); // loads Qt's TIFF reader, and libtiff with it
        quietLibtiff();
    }
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return -3;
    const long long pixels = static_cast<long long>(size.width()) * size.height();
    if (pixels > kMaxClaimedPixels) return -5;
    if (pixels > kFullDecodePixels) return -5;
    QImage picture = reader.read();
    if (picture.isNull()) return -3; // damaged or cut short
    gray = grayOf(std::move(picture));
    if (gray.isNull()) return -5;
    gray = averagedDown(gray, shrinkFactor(gray.width(), gray.height(), kWorkingPixels));
    if (gray.isNull()) return -5;
    // The picture may have been turned upright: compare the longer sides.
    scale = double(std::max(size.width(), size.height())) / std::max(gray.width(), gray.height());
    return 0;
}

struct Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

int openError(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return -1;
    default: return -2; // permission, a socket (ENXIO), anything else
    }
}

} // namespace

int loadPicture(const std::string& path, QImage& gray, double& scale) {
    scale = 1.0;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0) return openError(errno);
    struct stat st;
    if (::fstat(file.fd, &st) != 0) return -2;
    if (S_ISDIR(st.st_mode)) return -4;
    if (!S_ISREG(st.st_mode)) return -2; // a pipe, a device: never read
    if (st.st_size > kMaxFileBytes) return -5;
    unsigned char head[16];
    ssize_t n;
    do n = ::pread(file.fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -2;
    const Format format = sniff(head, static_cast<size_t>(n));
    if (format == Format::Unknown) return -3;
    try {
        switch (format) {
        case Format::Png: return loadPng(file.fd, gray, scale);
        case Format::Jpeg: return loadJpeg(file.fd, gray, scale);
        default: return loadWithQt(file.fd, format, gray, scale);
        }
    } catch (const std::bad_alloc&) {
        return -5;
    }
}

} // namespace decoder
