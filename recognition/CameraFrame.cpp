/*
 * Turns a camera frame into one byte of luma per pixel. FrameLuma maps the frame read-only when it
 * is made and sets view_ by one of two routes. For formats whose first plane is already 8-bit Y,
 * view_ points straight at that mapped plane. For packed YUV, 32-bit RGB and JPEG frames, the luma
 * is gathered into gathered_ and view_ points there. In both cases view_ is valid only while the
 * FrameLuma lives and stays mapped. When the frame cannot be read, error_ holds the reason in the
 * user's words. ownedCopy() copies a frame, plane by plane, into a newly made frame of the same
 * format.
 */
#include "CameraFrame.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <turbojpeg.h>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct CameraFrameText {
    // Gives tr() the context "CameraFrameText" for this file's messages.
    Q_DECLARE_TR_FUNCTIONS(CameraFrameText)
};

// Every second byte of packed 4:2:2 rows, from offset (0 YUYV, 1 UYVY).
void pickPacked(const uchar* src, int srcStride, int width, int height, int offset,
                std::vector<std::uint8_t>& out) {
    // The output rows are packed: the stride is width, one byte per pixel.
    out.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // YUYV keeps Y at the even bytes of a row and UYVY at the odd ones. Example: in YUYV,
        // pixel 3 is read from byte 6.
        const uchar* row = src + static_cast<ptrdiff_t>(y) * srcStride + offset;
        std::uint8_t* dst = out.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            dst[x] = row[2 * x];
    }
}

// ITU-R BT.601 luma of 32-bit pixels whose red, green and blue bytes sit at r, g, b.
void weighRgb(const uchar* src, int srcStride, int width, int height, int r, int g, int b,
              std::vector<std::uint8_t>& out) {
    out.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = src + static_cast<ptrdiff_t>(y) * srcStride;
        std::uint8_t* dst = out.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + 4 * x;
            // The weights add up to 256 and the +128 rounds. Example: white gives (255·256 + 128)
            // >> 8 = 255.
            dst[x] = static_cast<std::uint8_t>((77 * p[r] + 150 * p[g] + 29 * p[b] + 128) >> 8);
        }
    }
}

// The byte positions of red, green and blue in a 32-bit RGB format; false for others.
bool rgbLayout(QVideoFrameFormat::PixelFormat f, int& r, int& g, int& b) {
    using F = QVideoFrameFormat;
    // Positions are byte offsets in memory order. Example: in BGRA the blue byte is at 0, green at
    // 1 and red at 2.
    switch (f) {
    case F::Format_ARGB8888:
    case F::Format_ARGB8888_Premultiplied:
    case F::Format_XRGB8888:
        r = 1, g = 2, b = 3;
        return true;
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
        r = 2, g = 1, b = 0;
        return true;
    case F::Format_ABGR8888:
    case F::Format_XBGR8888:
        r = 3, g = 2, b = 1;
        return true;
    case F::Format_RGBA8888:
    case F::Format_RGBX8888:
        r = 0, g = 1, b = 2;
        return true;
    default:
        return false;
    }
}

// Decompresses a JPEG to grey; an error message, or "" when done.
QString jpegToGray(const uchar* bytes, unsigned long size, std::vector<std::uint8_t>& out, int& width,
                   int& height) {
    // The handle is made on every call and destroyed at the end on every path, including the error
    // paths.
    tjhandle tj = tjInitDecompress();
    if (!tj) return CameraFrameText::tr("无法启动 JPEG 解码");
    int subsampling = 0, colours = 0;
    QString error;
    // The header is read first, so the size limit is checked before out is allocated.
    if (tjDecompressHeader3(tj, bytes, size, &width, &height, &subsampling, &colours) != 0) {
        error =
            CameraFrameText::tr("摄像头的 JPEG 画面无法读取：%1").arg(QString::fromUtf8(tjGetErrorStr2(tj)));
    } else if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxFramePixels) {
        error = CameraFrameText::tr("摄像头的 JPEG 画面过大（%1 × %2）").arg(width).arg(height);
    } else {
        out.resize(static_cast<size_t>(width) * height);
        // The row pitch is width, since grey is one byte per pixel. Only TJERR_FATAL counts as
        // failure; a turbojpeg warning still leaves a picture to use.
        if (tjDecompress2(tj, bytes, size, out.data(), width, width, height, TJPF_GRAY, TJFLAG_FASTDCT) !=
                0 &&
            tjGetErrorCode(tj) == TJERR_FATAL)
            error = CameraFrameText::tr("摄像头的 JPEG 画面无法读取：%1")
                        .arg(QString::fromUtf8(tjGetErrorStr2(tj)));
    }
    tjDestroy(tj);
    return error;
}

} // namespace

FrameLuma::FrameLuma(QVideoFrame frame) : frame_(std::move(frame)) {
    const int w = frame_.width(), h = frame_.height();
    if (!frame_.isValid() || w <= 0 || h <= 0) {
        error_ = CameraFrameText::tr("摄像头送来了空的画面");
        return;
    }
    if (static_cast<long long>(w) * h > kMaxFramePixels) {
        error_ = CameraFrameText::tr("摄像头的画面过大（%1 × %2）").arg(w).arg(h);
        return;
    }
    // mapped_ is set only after map() succeeds, so the destructor unmaps only a frame that was
    // mapped.
    if (!frame_.map(QVideoFrame::ReadOnly)) {
        error_ = CameraFrameText::tr("摄像头的画面无法读取（格式 %1）")
                     .arg(QVideoFrameFormat::pixelFormatToString(frame_.pixelFormat()));
        return;
    }
    mapped_ = true;
    const uchar* bits = frame_.bits(0);
    const int stride = frame_.bytesPerLine(0);
    using F = QVideoFrameFormat;
    const F::PixelFormat format = frame_.pixelFormat();
    int r = 0, g = 0, b = 0;
    switch (format) {
    // Each of these formats begins with a full-size plane of 8-bit Y, so that plane is used in
    // place without a copy.
    case F::Format_NV12:
    case F::Format_NV21:
    case F::Format_YUV420P:
    case F::Format_YUV422P:
    case F::Format_YV12:
    case F::Format_IMC1:
    case F::Format_IMC2:
    case F::Format_IMC3:
    case F::Format_IMC4:
    case F::Format_Y8:
        // A break falls through to the unreadable-format error at the end of the constructor.
        if (!bits || stride < w) break;
        view_ = {bits, w, h, stride};
        return;
    case F::Format_YUYV:
    case F::Format_UYVY:
        // Packed 4:2:2 takes two bytes per pixel, so a row must hold at least 2 × w bytes.
        if (!bits || stride < 2 * w) break;
        pickPacked(bits, stride, w, h, format == F::Format_YUYV ? 0 : 1, gathered_);
        view_ = {gathered_.data(), w, h, w};
        return;
    case F::Format_Jpeg: {
        int jw = 0, jh = 0;
        // Plane 0 holds the compressed bytes. The view takes the JPEG's own width and height,
        // which may differ from the frame's size.
        if (!bits || frame_.mappedBytes(0) <= 0) break;
        error_ = jpegToGray(bits, static_cast<unsigned long>(frame_.mappedBytes(0)), gathered_, jw, jh);
        // On failure view_ stays unset and error_ holds jpegToGray's message; this case never
        // reaches the final error.
        if (error_.isEmpty()) view_ = {gathered_.data(), jw, jh, jw};
        return;
    }
    default:
        // A row must hold w pixels of four bytes each.
        if (rgbLayout(format, r, g, b) && bits && stride >= 4 * w) {
            weighRgb(bits, stride, w, h, r, g, b, gathered_);
            view_ = {gathered_.data(), w, h, w};
            return;
        }
        break;
    }
    error_ = CameraFrameText::tr("摄像头的画面格式 %1 无法读取").arg(F::pixelFormatToString(format));
}

QVideoFrame ownedCopy(const QVideoFrame& frame) {
    // A QVideoFrame is a shared handle, so this copy is a mappable, non-const reference to the
    // same buffer.
    QVideoFrame source = frame;
    if (!source.isValid() || !source.map(QVideoFrame::ReadOnly)) return {};
    QVideoFrame copy(source.surfaceFormat());
    // If the copy cannot be mapped or its planes do not line up with the source's, the empty frame
    // is returned with the source unmapped.
    if (!copy.map(QVideoFrame::WriteOnly) || copy.planeCount() != source.planeCount()) {
        source.unmap();
        return {};
    }
    for (int plane = 0; plane < source.planeCount(); ++plane) {
        const int from = source.bytesPerLine(plane), to = copy.bytesPerLine(plane);
        // With equal strides, or a stride that is not known, the plane is copied in one block of
        // the smaller mapped size.
        if (from == to || from <= 0 || to <= 0) {
            std::memcpy(copy.bits(plane), source.bits(plane),
                        static_cast<size_t>(std::min(source.mappedBytes(plane), copy.mappedBytes(plane))));
            continue;
        }
        // Otherwise the plane is copied row by row. Example: with strides 2048 and 1920 over 1080
        // rows, each side maps enough for 1080 rows, and each row copies 1920 bytes.
        const int rows = std::min(source.mappedBytes(plane) / from, copy.mappedBytes(plane) / to);
        for (int y = 0; y < rows; ++y)
            std::memcpy(copy.bits(plane) + static_cast<ptrdiff_t>(y) * to,
                        source.bits(plane) + static_cast<ptrdiff_t>(y) * from,
                        static_cast<size_t>(std::min(from, to)));
    }
    copy.unmap();
    source.unmap();
    // The timestamps are carried over, which keeps the copy in time order with other frames.
    copy.setStartTime(source.startTime());
    copy.setEndTime(source.endTime());
    return copy;
}

// Unmaps only when the constructor mapped the frame; the frames that failed early were never
// mapped.
FrameLuma::~FrameLuma() {
    if (mapped_) frame_.unmap();
}
