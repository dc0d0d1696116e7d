/*
 * Turns whatever the clipboard holds into a picture file that can be read, or into a message
 * saying why there is none. pictureFromMime tries three sources in order: encoded picture data by
 * format, then an image object, then local file URLs. Data and images are written as PNG into the
 * private temporary folder, and the ClipboardPicture holding such a file deletes it when destroyed
 * or assigned over. A copied file's own path is used in place and never removed. The move
 * operations hand the duty to delete over to the target, so only one object removes a temporary
 * file.
 */
#include "ClipboardPicture.h"

#include "BoundedPicture.h"
#include "Paths.h"
#include "Text.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <QCoreApplication>
#include <atomic>
#include <string>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct ClipboardPictureText {
    Q_DECLARE_TR_FUNCTIONS(ClipboardPictureText)
};

} // namespace

ClipboardPicture::ClipboardPicture(ClipboardPicture&& other) noexcept
    : path_(std::move(other.path_)), message_(std::move(other.message_)), temporary_(other.temporary_) {
    other.path_.clear();
    other.temporary_ = false;
}

ClipboardPicture& ClipboardPicture::operator=(ClipboardPicture&& other) noexcept {
    if (this != &other) {
        // This object's own temporary file would otherwise be left behind once path_ is replaced.
        if (temporary_) QFile::remove(path_);
        path_ = std::move(other.path_);
        message_ = std::move(other.message_);
        temporary_ = other.temporary_;
        other.path_.clear();
        other.temporary_ = false;
    }
    return *this;
}

ClipboardPicture::~ClipboardPicture() {
    if (temporary_) QFile::remove(path_);
}

ClipboardPicture ClipboardPicture::failure(QString message) {
    ClipboardPicture p;
    p.message_ = std::move(message);
    return p;
}

ClipboardPicture ClipboardPicture::file(QString path, bool temporary) {
    ClipboardPicture p;
    p.path_ = std::move(path);
    p.temporary_ = temporary;
    return p;
}

QString noClipboardPicture() {
    return ClipboardPictureText::tr("剪贴板中没有图片");
}

namespace {

QString unusable(const QString& why) {
    return ClipboardPictureText::tr("剪贴板中的图片无法使用：%1").arg(why);
}

// A PNG copy of image in the private temporary folder.
ClipboardPicture temporaryCopy(const QImage& image) {
    // Counter shared by every call, so each copy in this process gets its own name:
    // clipboard-1.png, clipboard-2.png, and so on.
    static std::atomic<int> serial{0};
    const QString path = text::displayPath(paths::temporaryFile("clipboard-" + std::to_string(++serial) + ".png"));
    // An empty path means no temporary file could be had. After a failed save, any partly written
    // file is removed.
    if (path.isEmpty() || !image.save(path, "PNG")) {
        if (!path.isEmpty()) QFile::remove(path);
        return ClipboardPicture::failure(unusable(ClipboardPictureText::tr("无法写入临时文件")));
    }
    return ClipboardPicture::file(path, true);
}

// Picture data formats in the order they are tried: the three common ones,
// then any other picture type the owner offers.
QStringList pictureFormats(const QMimeData* mime) {
    QStringList order{"image/png", "image/jpeg", "image/bmp"};
    QStringList offered;
    for (const QString& f : mime->formats()) {
        // Other picture types follow the three common ones in the owner's order: if the owner
        // offers image/gif and image/png, the result is image/png then image/gif.
        if (f.startsWith("image/") && !order.contains(f)) offered << f;
    }
    QStringList result;
    for (const QString& f : order)
        if (mime->hasFormat(f)) result << f;
    return result + offered;
}

} // namespace

ClipboardPicture pictureFromMime(const QMimeData* mime) {
    if (!mime) return ClipboardPicture::failure(noClipboardPicture());

    for (const QString& format : pictureFormats(mime)) {
        const QByteArray bytes = mime->data(format);
        // A format with empty data passes to the next one. The first non-empty format decides: if
        // it cannot be read, the failure returns without trying the rest.
        if (bytes.isEmpty()) continue;
        PictureRead read = readPicture(bytes);
        if (read.image.isNull()) return ClipboardPicture::failure(unusable(read.error));
        return temporaryCopy(read.image);
    }
    if (mime->hasImage()) { // a picture put there by this process, held as an image
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        // The product is taken in qint64 so that width times height cannot overflow an int; the
        // limit is shown in units of 10,000 pixels. A null image falls through to the URLs.
        if (qint64(image.width()) * image.height() > kMaxPicturePixels) {
            return ClipboardPicture::failure(
                unusable(ClipboardPictureText::tr("图片太大（%1 × %2 像素，最多 %3 万像素）")
                             .arg(image.width())
                             .arg(image.height())
                             .arg(kMaxPicturePixels / 10000)));
        }
        if (!image.isNull()) return temporaryCopy(image);
    }
    if (mime->hasUrls()) {
        QStringList others;
        for (const QUrl& url : mime->urls()) {
            // URLs that are not local, and files that are not pictures, are only collected for the
            // message. The first local picture file is returned in place, not as a temporary copy.
            if (!url.isLocalFile()) {
                others << url.toDisplayString();
                continue;
            }
            const QString path = url.toLocalFile();
            if (isPictureFile(path)) return ClipboardPicture::file(path, false);
            others << QFileInfo(path).fileName();
        }
        if (!others.isEmpty()) {
            // Names at most three entries, joined by 、, with an ellipsis when there are more.
            const QString shown = others.mid(0, 3).join(ClipboardPictureText::tr("、")) +
                                  (others.size() > 3 ? QStringLiteral("…") : QString());
            return ClipboardPicture::failure(
                ClipboardPictureText::tr("剪贴板中没有图片：复制的文件都不是可以读取的图片（%1）")
                    .arg(shown));
        }
    }
    return ClipboardPicture::failure(noClipboardPicture());
}

ClipboardPicture pictureFromClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard, the null data gives the no-picture message.
    return pictureFromMime(clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr);
}
