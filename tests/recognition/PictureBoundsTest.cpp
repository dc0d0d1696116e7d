// Hostile and broken picture files: each gets its message at once and at a
// bounded cost, and a symbol in an oddly made but readable file still reads.

#include "BoundedPicture.h"
#include "PictureSupport.h"
#include "Recognizer.h"
#include "RecognitionFixture.h"
#include "Text.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

// Fixture files live in a folder of their own: other tests move the run directory.
void put32(QByteArray& b, quint32 v) {
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray out;
    put32(out, static_cast<quint32>(data.size()));
    const QByteArray body = type + data;
    out.append(body);
    put32(out, static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
    return out;
}

// A PNG with its IEND cut off and `tail` put in its place.
QByteArray pngWithTail(const QImage& picture, const QByteArray& tail) {
    const QByteArray png = pictureBytes(picture, "png");
    return png.left(png.size() - 12) + tail;
}

// The PNG of a picture with bytes after the end of the compressed pixel data
// (libpng warns "Extra compressed data").
QByteArray pngWithExtraData(const QImage& picture) {
    const QByteArray png = pictureBytes(picture, "png");
    const qsizetype type = png.lastIndexOf("IDAT");
    const qsizetype start = type - 4;
    const quint32 length = (quint32(uchar(png[start])) << 24) | (quint32(uchar(png[start + 1])) << 16) |
                           (quint32(uchar(png[start + 2])) << 8) | quint32(uchar(png[start + 3]));
    const QByteArray data = png.mid(type + 4, length) + QByteArray(16, '\x5a');
    return png.left(start) + pngChunk("IDAT", data) + png.mid(type + 4 + length + 4);
}

// A gray+alpha, Adam7-interlaced PNG written with libpng: the symbol's dark
// modules opaque black, the light ones fully transparent.
QByteArray interlacedWithAlpha(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, [](png_structp p, png_bytep data, size_t n) {
        static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(n));
    }, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(gray.width()), static_cast<png_uint_32>(gray.height()), 8,
                 PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(gray.height()));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < gray.height(); ++y) {
        auto& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < gray.width(); ++x) {
            const bool dark = gray.constScanLine(y)[x] < 128;
            row.push_back(dark ? 0 : 77); // the light value is hidden by alpha 0
            row.push_back(dark ? 255 : 0);
        }
        pointers.push_back(row.data());
    }
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A wide picture, over the working pixel budget, with one symbol of big modules.
QImage wideWithSymbol(const QString& text, int width, int height) {
    QImage wide(width, height, QImage::Format_Grayscale8);
    wide.fill(255);
    QPainter p(&wide);
    p.drawImage(QRect(width / 2 - 1000, height / 2 - 1000, 2000, 2000), engine1Picture(text, 600));
    p.end();
    return wide;
}

// Standard error while `run` runs, as text.
template <typename F> std::string stderrOf(F run) {
    std::fflush(stderr);
    const QString path = scratch("stderr.txt");
    const int saved = ::dup(2);
    const int file = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    return readAll(path).toStdString();
}

} // namespace

TEST(PictureBounds, FilesThatAreNotRegularAreNeverWaitedOn) {
    const QString fifo = scratch("x.png");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0) << std::strerror(errno) << " " << fifo.toStdString();
    const QString socketPath = scratch("s.png");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.toUtf8().constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const QString& path : {fifo, socketPath, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")})
        EXPECT_EQ(recognizeFile(path).text, "读取文件时发生错误。") << path.toStdString();
    ::close(sock);
}

// Formats are told by content; only the listed picture formats are decoded.
TEST(PictureBounds, FormatsOutsideTheListAreRefused) {
    QByteArray mng("\x8aMNG\r\n\x1a\n", 8);
    QByteArray mhdr;
    for (quint32 v : {65535u, 65535u, 1000u, 0u, 0u, 0u, 1u}) put32(mhdr, v);
    mng += pngChunk("MHDR", mhdr);
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"anim.mng", mng},
        {"qr.png", pictureBytes(engine1Picture("PPM", 600), "ppm")}, // a readable symbol, in a format not listed
        {"qr.jpg", pictureBytes(engine1Picture("XPM", 100), "xpm")},
        {"qr.gif", QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='99999' height='99999'/>")},
    };
    for (const Case& c : cases) {
        writeAll(scratch(c.name), c.bytes);
        EXPECT_EQ(recognizeFile(scratch(c.name)).text, "无法读取此格式文件。") << c.name;
    }
}

TEST(PictureBounds, DamagedOrCutShortIsAFormatError) {
    const QByteArray png = pictureBytes(engine1Picture("CUT", 600), "png");
    QByteArray badIdat = png;
    badIdat[png.indexOf("IDAT") + 8] = char(0xFF); // the zlib header breaks
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"half.png", png.left(png.size() / 2)},
        {"header-only.png", png.left(40)},
        {"bad-idat.png", badIdat},
        {"signature.gif", QByteArray("GIF89a")},
        {"header.bmp", pictureBytes(engine1Picture("BMP", 600), "bmp").left(30)},
        {"half.tif", pictureBytes(engine1Picture("TIFF", 600), "tiff").left(4000)},
    };
    // Said once, by the answer: the decoders' own warnings (libtiff's "Read
    // error at scanline ...") never reach standard error.
    const std::string err = stderrOf([&] {
        for (const Case& c : cases) {
            writeAll(scratch(c.name), c.bytes);
            EXPECT_EQ(recognizeFile(scratch(c.name)).text, "无法读取此格式文件。") << c.name;
        }
    });
    EXPECT_EQ(err, "");
}

// A text chunk that claims 2 GB after the image data costs nothing: the
// symbol before it reads, and libpng says nothing on standard error.
TEST(PictureBounds, BogusChunksAfterThePixelsDoNotMatter) {
    QByteArray claim;
    put32(claim, 0x7FFFFFF0u);
    const QByteArray textBomb = pngWithTail(engine1Picture("TEXT BOMB", 600), claim + "tEXtComment" + QByteArray(1, '\0') + "xxxx");
    QByteArray badCrc = pngChunk("tEXt", "Comment" + QByteArray(1, '\0') + "hello") + pngChunk("IEND", "");
    badCrc[badCrc.size() - 13] = char(badCrc[badCrc.size() - 13] ^ 0x55); // the text chunk's CRC
    const QByteArray wrongCrc = pngWithTail(engine1Picture("BAD CRC", 600), badCrc);
    writeAll(scratch("bomb.png"), textBomb);
    writeAll(scratch("crc.png"), wrongCrc);
    writeAll(scratch("extra.png"), pngWithExtraData(engine1Picture("EXTRA DATA", 600)));
    QString bomb, crc, extra;
    const std::string err = stderrOf([&] {
        bomb = recognizeFile(scratch("bomb.png")).text;
        crc = recognizeFile(scratch("crc.png")).text;
        extra = recognizeFile(scratch("extra.png")).text;
    });
    EXPECT_EQ(bomb, "TEXT BOMB");
    EXPECT_EQ(crc, "BAD CRC");
    EXPECT_EQ(extra, "EXTRA DATA");
    EXPECT_EQ(err, "");
}

TEST(PictureBounds, InterlacedPngWithTransparencyReads) {
    writeAll(scratch("interlaced.png"), interlacedWithAlpha(engine1Picture("ADAM7 ALPHA", 600)));
    EXPECT_EQ(recognizeFile(scratch("interlaced.png")).text, "ADAM7 ALPHA");
}

// Pictures over the working budget are decoded at a smaller size, not refused.
TEST(PictureBounds, LargePicturesAreReadSmaller) {
    const QImage wide = wideWithSymbol("WIDE PICTURE", 10000, 2700); // 27 megapixels
    writeAll(scratch("wide.png"), pictureBytes(wide.convertToFormat(QImage::Format_Mono), "png"));
    writeAll(scratch("wide.jpg"), pictureBytes(wide, "jpg"));
    EXPECT_EQ(recognizeFile(scratch("wide.png")).text, "WIDE PICTURE");
    EXPECT_EQ(recognizeFile(scratch("wide.jpg")).text, "WIDE PICTURE");
}

// Headers that claim more pixels than the bounds allow are refused before
// anything is decoded, with a message that says the picture is too large and
// gives the bounds (not "内存不足。": nothing ran out).
TEST(PictureBounds, ClaimsBeyondTheBoundsAreTooLarge) {
    QByteArray gif("GIF89a");
    auto put16 = [&](int v) { gif.append(char(v & 255)).append(char(v >> 8)); };
    put16(65535);
    put16(65535);
    gif.append('\0').append('\0').append('\0').append(',');
    put16(0);
    put16(0);
    put16(65535);
    put16(65535);
    gif.append('\0').append(char(2)).append(char(2)).append(char(0x44)).append(char(1)).append('\0').append(';');
    QByteArray ihdr;
    put32(ihdr, 900000);
    put32(ihdr, 900000);
    ihdr.append(char(1)).append(char(0)).append('\0').append('\0').append('\0');
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
                            pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngChunk("IEND", "");
    writeAll(scratch("screen.gif"), gif);
    writeAll(scratch("claim.png"), png);
    // A JPEG header, then zeros up to 300 MB (a sparse file): too large to read.
    writeAll(scratch("huge.jpg"), pictureBytes(engine1Picture("HUGE", 600), "jpg").left(600));
    ASSERT_EQ(::truncate(scratch("huge.jpg").toUtf8().constData(), 300LL << 20), 0);
    EXPECT_EQ(recognizeFile(scratch("screen.gif")).text, tooLargeMessage());
    EXPECT_EQ(recognizeFile(scratch("huge.jpg")).text, tooLargeMessage());
    EXPECT_EQ(recognizeFile(scratch("claim.png")).text, tooLargeMessage());
    EXPECT_TRUE(tooLargeMessage().startsWith("图片太大"));
    EXPECT_TRUE(tooLargeMessage().contains("256 MB")) << tooLargeMessage().toStdString();
    EXPECT_TRUE(tooLargeMessage().contains("3200 万像素")) << tooLargeMessage().toStdString();
}

// libjpeg keeps a progressive picture's coefficients whole, whatever the output
// scale: a header that claims 31,600 x 31,600 (about 3 GB of them) is refused
// before libjpeg allocates anything; a real progressive picture still reads,
// and a damaged one says nothing on standard error ("Corrupt JPEG data").
TEST(PictureBounds, ProgressiveJpegIsBoundedBeforeDecoding) {
    ASSERT_FALSE(progressiveJpeg("PROGRESSIVE").isEmpty()) << "Qt wrote no progressive frame";
    writeAll(scratch("progressive.jpg"), progressiveJpeg("PROGRESSIVE"));
    writeAll(scratch("bomb.jpg"), progressiveJpeg("BOMB", 31600, 31600));
    writeAll(scratch("cut.jpg"), progressiveJpeg("CUT SHORT").left(2000));
    QString real, bomb, cut;
    const std::string err = stderrOf([&] {
        real = recognizeFile(scratch("progressive.jpg")).text;
        bomb = recognizeFile(scratch("bomb.jpg")).text;
        cut = recognizeFile(scratch("cut.jpg")).text;
    });
    EXPECT_EQ(real, "PROGRESSIVE");
    EXPECT_EQ(bomb, tooLargeMessage());
    EXPECT_FALSE(cut.isEmpty()); // read from what is there, or a message: never a word from libjpeg
    EXPECT_EQ(err, "");
    // Pictures handed in whole (clipboard, portal) are held to the same bound.
    const PictureRead handed = readPicture(progressiveJpeg("BOMB", 31600, 31600));
    EXPECT_TRUE(handed.image.isNull());
    EXPECT_TRUE(handed.error.startsWith("图片太大")) << handed.error.toStdString();
    EXPECT_FALSE(readPicture(progressiveJpeg("SMALL")).image.isNull());
}
