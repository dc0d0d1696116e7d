/*
 * Makes one small real picture file per kind, overwrites the width and height its header claims
 * with fuzzer-chosen values, and optionally cuts its end and appends fuzzer bytes. The result goes
 * first through the decoder check and then through readPicture. pictures() keeps the base files in
 * a function-local static, so the Qt writers run once per process. lying() patches the header
 * fields in place, one format at a time.
 */
#include "ByteReader.h"
#include "FuzzChecks.h"

#include "BoundedPicture.h"
#include "PictureBounds.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <array>
#include <zlib.h>

namespace fuzzcheck {
namespace {

enum Kind { Png, Jpeg, ProgressiveJpeg, Gif, Tiff, Webp, Bmp, kKinds };

// A small real picture of each kind, made once.
QByteArray written(const char* format, bool progressive = false) {
    QImage picture(48, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(8, 8, 16, 16, Qt::black);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

const std::array<QByteArray, kKinds>& pictures() {
    static const std::array<QByteArray, kKinds> all = {
        written("png"), written("jpeg"), written("jpeg", true),
        // Qt writes no GIF: the classic one-pixel picture.
        QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                   "D\x01\x00;", 35),
        written("tiff"), written("webp"), written("bmp"),
    };
    return all;
}

void putBe(QByteArray& b, qsizetype at, uint32_t v, int bytes) {
    // A write that would fall outside b is dropped whole, so an unexpected or short file is never
    // written past its end.
    if (at < 0 || at + bytes > b.size()) return;
    for (int i = 0; i < bytes; ++i) b[at + i] = char(v >> (8 * (bytes - 1 - i)));
}
void putLe(QByteArray& b, qsizetype at, uint32_t v, int bytes) {
    if (at < 0 || at + bytes > b.size()) return;
    for (int i = 0; i < bytes; ++i) b[at + i] = char(v >> (8 * i));
}
uint32_t getLe(const QByteArray& b, qsizetype at, int bytes) {
    uint32_t v = 0;
    // Bytes past the end read as zero, so a field cut short gives a smaller value instead of an
    // out-of-range read.
    for (int i = 0; i < bytes && at + i < b.size(); ++i) v |= uint32_t(uchar(b[at + i])) << (8 * i);
    return v;
}

// The picture of kind with the width and height its header claims replaced.
QByteArray lying(Kind kind, uint32_t w, uint32_t h) {
    QByteArray b = pictures()[kind];
    switch (kind) {
    case Png: {
        putBe(b, 16, w, 4);
        putBe(b, 20, h, 4);
        // The IHDR chunk's CRC covers its type and 13 data bytes, 17 bytes from offset 12, and is
        // stored at 29. Recomputing it keeps the new size from being refused as a checksum error.
        putBe(b, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(b.constData() + 12), 17)), 4);
        break;
    }
    case Jpeg:
    case ProgressiveJpeg: {
        // The SOF0 or SOF2 marker is followed by a length and a precision byte, so the height sits
        // at +5 and the width at +7, each 16 bits big-endian.
        const qsizetype sof = b.indexOf(QByteArray(kind == Jpeg ? "\xFF\xC0" : "\xFF\xC2", 2));
        putBe(b, sof + 5, h & 0xFFFF, 2);
        putBe(b, sof + 7, w & 0xFFFF, 2);
        break;
    }
    case Gif:
        // The logical screen size is at 6 and 8. Only the low 16 bits of each claimed size fit.
        putLe(b, 6, w & 0xFFFF, 2), putLe(b, 8, h & 0xFFFF, 2);
        putLe(b, 24, w & 0xFFFF, 2), putLe(b, 26, h & 0xFFFF, 2); // the image descriptor
        break;
    case Tiff: {
        // Bytes 4 to 7 give the first IFD's offset; it holds a count, then 12-byte entries. The e
        // < 64 bound caps the loop on a count read from the file.
        const uint32_t ifd = getLe(b, 4, 4);
        const uint32_t count = getLe(b, ifd, 2);
        for (uint32_t e = 0; e < count && e < 64; ++e) {
            const qsizetype at = qsizetype(ifd) + 2 + 12 * qsizetype(e);
            const uint32_t tag = getLe(b, at, 2), type = getLe(b, at + 2, 2);
            if (tag != 256 && tag != 257) continue;
            // Tags 256 and 257 are the width and length. Type 3 is a 16-bit value; any other type
            // is written as 32 bits.
            putLe(b, at + 8, tag == 256 ? w : h, type == 3 ? 2 : 4);
        }
        break;
    }
    case Webp:
        if (b.mid(12, 4) == "VP8 ") {
            putLe(b, 26, w & 0x3FFF, 2), putLe(b, 28, h & 0x3FFF, 2);
        } else if (b.mid(12, 4) == "VP8L") {
            // VP8L stores width minus one and height minus one in 14 bits each. A claimed width of
            // 0 thus wraps to 0x3FFF, the largest width, 16384.
            putLe(b, 21, ((w - 1) & 0x3FFF) | (((h - 1) & 0x3FFF) << 14), 4);
        } else if (b.mid(12, 4) == "VP8X") {
            putLe(b, 24, (w - 1) & 0xFFFFFF, 3), putLe(b, 27, (h - 1) & 0xFFFFFF, 3);
        }
        break;
    case Bmp:
        // These are signed 32-bit fields, so claimed values of 2^31 and above read back as
        // negative.
        putLe(b, 18, w, 4), putLe(b, 22, h, 4);
        break;
    case kKinds: break;
    }
    return b;
}

} // namespace

std::string pictureHeaders(std::string_view data) {
    ByteReader in(data);
    const Kind kind = static_cast<Kind>(in.byte() % kKinds);
    const uint32_t w = in.u32(), h = in.u32();
    const std::string_view tail = in.rest(); // what follows the picture, or replaces its end
    QByteArray bytes = lying(kind, w, h);
    // First drops tail size mod 64 bytes from the picture's end. A 70-byte tail cuts 6 bytes, then
    // all 70 are appended.
    if (!tail.empty()) bytes = bytes.left(bytes.size() - qsizetype(tail.size() % 64)) + QByteArray(tail.data(), qsizetype(tail.size()));

    // The decoder library: an answer within its bounds, never more memory than
    // they allow (the fuzz target's heap budget).
    if (std::string broken = decoder(std::string_view(bytes.constData(), size_t(bytes.size()))); !broken.empty())
        return broken;
    // Pictures handed in whole (clipboard, portal): the same.
    const PictureRead read = readPicture(bytes);
    // The area is taken in 64 bits so that two large sides cannot overflow int.
    if (!read.image.isNull() && qint64(read.image.width()) * read.image.height() > decoder::kMaxHandedPixels)
        return "readPicture gave a picture over its bound";
    if (read.image.isNull() && read.error.isEmpty()) return "readPicture failed without a reason";
    return {};
}

} // namespace fuzzcheck
