#include "BoundedPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <optional>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct BoundedPictureText {
    Q_DECLARE_TR_FUNCTIONS(BoundedPictureText)
};

// Opens path for reading when it is a regular file of at most kMaxPictureBytes;
// otherwise says why. Opened without blocking and checked on the open file, so
// a pipe put in its place is never waited on.
QString openPictureFile(const QString& path, QFile& file) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? BoundedPictureText::tr("文件不存在")
                               : BoundedPictureText::tr("无法打开文件（%1）").arg(qt_error_string(errno));
    }
    struct stat st {};
    QString problem;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = BoundedPictureText::tr("不是普通文件");
    else if (st.st_size > kMaxPictureBytes)
        problem = BoundedPictureText::tr("文件太大（超过 256 MB）");
    if (!problem.isEmpty() || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return problem.isEmpty() ? BoundedPictureText::tr("无法打开文件") : problem;
    }
    return {};
}

// The frame size of a progressive JPEG from its header (the SOF2, SOF6, SOF10
// or SOF14 marker), or nothing for any other picture.
std::optional<QSize> progressiveJpegSize(const QByteArray& head) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(head[i]); };
    if (head.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return std::nullopt;
    qsizetype i = 2;
    while (i + 9 <= head.size() && at(i) == 0xFF) {
        const unsigned marker = at(i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break; // end of picture, start of scan
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
            return QSize((at(i + 7) << 8) | at(i + 8), (at(i + 5) << 8) | at(i + 6));
        i += 2 + ((at(i + 2) << 8) | at(i + 3));
    }
    return std::nullopt;
}

PictureRead readFrom(QIODevice* device) {
    // Qt's JPEG reader holds a progressive picture's coefficients whole,
    // whatever size it is asked for: refuse a large one before it starts.
    if (const auto frame = progressiveJpegSize(device->peek(256 * 1024));
        frame && qint64(frame->width()) * frame->height() > decoder::kFullDecodePixels)
        return {{},
                BoundedPictureText::tr("图片太大（渐进式 JPEG %1 × %2 像素，最多 %3 万像素）")
                    .arg(frame->width())
                    .arg(frame->height())
                    .arg(decoder::kFullDecodePixels / 10000)};
    QImageReader reader(device);
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    if (!reader.canRead()) return {{}, BoundedPictureText::tr("不是可以读取的图片")};
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels) {
        return {{},
                BoundedPictureText::tr("图片太大（%1 × %2 像素，最多 %3 万像素）")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(kMaxPicturePixels / 10000)};
    }
    QImage image = reader.read();
    if (image.isNull()) return {{}, BoundedPictureText::tr("图片无法解码（%1）").arg(reader.errorString())};
    return {std::move(image), {}};
}

} // namespace

PictureRead readPicture(const QByteArray& bytes) {
    if (bytes.size() > kMaxPictureBytes) return {{}, BoundedPictureText::tr("图片太大（超过 256 MB）")};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(&buffer);
}

PictureRead readPictureFile(const QString& path) {
    QFile file;
    if (QString problem = openPictureFile(path, file); !problem.isEmpty()) return {{}, problem};
    return readFrom(&file);
}

bool isPictureFile(const QString& path) {
    QFile file;
    if (!openPictureFile(path, file).isEmpty()) return false;
    QImageReader reader(&file);
    return reader.canRead();
}
