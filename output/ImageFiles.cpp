/*
 * Encodes pictures to JPEG, PNG or BMP bytes and saves them. Saving takes one of two routes: an
 * automatic name that never overwrites, found by trying numbered variants, or a name chosen in a
 * dialog, written with writeFileAtomic. renderForSave draws the 500 x 500 picture a save callback
 * can supply. The check functions reduce a picture to 8-bit grey and hand it to checkPixels. JPEG
 * files skip Qt's colour decoding and are read as luminance by libjpeg-turbo. Per-thread state,
 * namely a random engine, a decompressor handle and a grey buffer, lets batches run one picture
 * after another without reallocating.
 */
#include "ImageFiles.h"

#include "Dialogs.h"
#include "Files.h"
#include "Text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QPainter>
#include <random>
#include <turbojpeg.h>
#include <vector>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct ImageFilesText {
    Q_DECLARE_TR_FUNCTIONS(ImageFilesText)
};

// Returns empty for a null picture or a writer failure, and callers treat empty bytes as a failed
// save.
QByteArray encode(const QImage& picture, const char* format) {
    QByteArray bytes;
    if (picture.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) bytes.clear();
    return bytes;
}

int randomDigit() {
    // Seeded once per thread from random_device, so threads do not share or lock an engine.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 9)(engine);
}

std::string fsPath(const QString& path) { return path.toStdString(); }

} // namespace

QByteArray encodeJpeg(const QImage& picture) { return encode(picture, "jpeg"); }

QByteArray encodeJpeg(const PictureBytes& picture) {
    return encodeJpeg(pictureFromBytes(picture));
}

QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    // Takes the text after the last dot: "a.b.png" gives "png", and a name without a dot gives
    // empty.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString autoSaveName(const QString& dir, const QString& prefix, const QDateTime& when, int digit) {
    const QDate d = when.date();
    const QTime t = when.time();
    // The numbers are not padded: month 3, day 14, 9:05:07 and digit 2 give prefix_3149572.jpg.
    // dir is joined straight to prefix, so it must end in a separator.
    return dir + prefix + "_" + QString::number(d.month()) + QString::number(d.day()) + QString::number(t.hour()) +
           QString::number(t.minute()) + QString::number(t.second()) + QString::number(digit) + ".jpg";
}

QString autoSave(const QImage& canvas, const QString& dir, const QString& prefix, Dialogs& dialogs,
                 const WrittenBytes& written) {
    if (dir.isEmpty() || prefix.isEmpty()) {
        dialogs.information(
            ImageFilesText::tr("默认文件名或地址不能为空，请先设置\n（菜单 设置 > 默认保存位置）"));
        return {};
    }
    const QString name = autoSaveName(dir, prefix, QDateTime::currentDateTime(), randomDigit());
    const QByteArray jpeg = encodeJpeg(canvas.scaled(kCanvasSide, kCanvasSide));
    const std::string_view bytes(jpeg.constData(), static_cast<size_t>(jpeg.size()));
    // Drops the four characters of ".jpg" so numbered variants can be built.
    const QString stem = name.left(name.size() - 4);
    // Tries name, then stem_1.jpg up to stem_9999.jpg. writeFileNew reports Exists for a taken
    // name, so an existing file is skipped rather than replaced.
    for (int n = 0; n < 10000; ++n) {
        const QString path = n == 0 ? name : stem + "_" + QString::number(n) + ".jpg";
        const files::WriteStatus status = files::writeFileNew(fsPath(path), bytes);
        switch (status.result) {
        case files::WriteResult::Written:
            // The callback receives the bytes only after they were written.
            if (written) written(jpeg);
            return path;
        case files::WriteResult::Exists: continue;
        case files::WriteResult::Failed:
            dialogs.information(saveFailure(path, status.error));
            return {};
        }
    }
    dialogs.information(ImageFilesText::tr("保存失败：%1").arg(name));
    return {};
}

QString saveWithDialog(const QImage& canvas, Dialogs& dialogs, const WrittenBytes& written, const SaveRenderer& render) {
    QString name = dialogs.saveFile(QString());
    if (name.isEmpty()) {
        dialogs.information(ImageFilesText::tr("请输入保存名字"));
        return {};
    }
    if (extensionOf(name).isEmpty()) name += ".jpg";
    QByteArray bytes;
    // A render callback that returns bytes decides the content whatever the extension. nullopt, or
    // no callback, falls back to the canvas stretched to 450 x 450 in the extension's format,
    // defaulting to JPEG.
    if (const std::optional<QByteArray> drawn = render ? render(name) : std::nullopt) {
        bytes = *drawn;
    } else {
        const QString ext = extensionOf(name).toLower();
        const char* format = ext == "png" ? "png" : ext == "bmp" ? "bmp" : "jpeg";
        const QImage stretched = canvas.scaled(450, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        bytes = encode(stretched, format);
    }
    if (bytes.isEmpty()) {
        dialogs.information(ImageFilesText::tr("保存失败：%1").arg(name));
        return {};
    }
    const files::WriteStatus status =
        files::writeFileAtomic(fsPath(name), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!status) {
        dialogs.information(saveFailure(name, status.error));
        return {};
    }
    if (written) written(bytes);
    return name;
}

QByteArray renderForSave(const PictureBytes& picture, int engine, const QImage& logo, int s) {
    // Engine 1 fills the whole surface, other engines sit inset by 15, and the logo is centred at
    // 250.
    QImage surface(500, 500, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter p(&surface);
        const QImage symbol = pictureFromBytes(picture);
        if (!symbol.isNull()) p.drawImage(engine == 1 ? QRect(0, 0, 500, 500) : QRect(15, 15, 470, 470), symbol);
        drawLogo(p, logo, 250, s);
    }
    // Without colour, a one-channel JPEG holds the same picture at half the work.
    if (logo.isNull() || logo.allGray()) return encodeJpeg(surface.convertToFormat(QImage::Format_Grayscale8));
    return encodeJpeg(surface);
}

SymbolCheck checkPicture(const QImage& picture, const QString& content, const std::optional<QRect>& logo, double share) {
    // An 8-bit grey picture is used as it is, avoiding a copy.
    const QImage grey =
        picture.format() == QImage::Format_Grayscale8 ? picture : picture.convertToFormat(QImage::Format_Grayscale8);
    // The last value is bytes per line, which can exceed the width because of row padding.
    return checkPixels({grey.constBits(), grey.width(), grey.height(), static_cast<int>(grey.bytesPerLine())},
                       text::toGb(content), logo, share);
}

namespace {

// Decodes a JPEG file's luminance as libjpeg-turbo gives it (the Y plane,
// without the colour planes a picture reader would make first) into grey, a
// buffer kept per thread (a batch decodes one picture after another); false
// when it does not decode. The accurate integer inverse DCT, as the decoders
// people use (Qt, browsers, libjpeg's default) decode.
bool jpegLuminance(const QByteArray& file, std::vector<uint8_t>& grey, int& width, int& height) {
    struct Handle {
        // If tjInitDecompress fails, h stays null and every later call on this thread returns
        // false.
        tjhandle h = tjInitDecompress();
        ~Handle() {
            if (h) tjDestroy(h);
        }
    };
    thread_local Handle decoder;
    if (!decoder.h) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
    const auto size = static_cast<unsigned long>(file.size());
    int subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(decoder.h, bytes, size, &width, &height, &subsampling, &colourspace) != 0) return false;
    // The product is taken in qint64 so a large width times height cannot overflow int before the
    // 100-million-pixel cap.
    if (width <= 0 || height <= 0 || static_cast<qint64>(width) * height > 100'000'000) return false;
    grey.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // A pitch of width with TJPF_GRAY gives packed rows, the layout checkJpegFile passes on.
    return tjDecompress2(decoder.h, bytes, size, grey.data(), width, width, height, TJPF_GRAY, 0) == 0;
}

SymbolCheck unreadableFile() {
    SymbolCheck check;
    check.reads = false;
    check.hints << ImageFilesText::tr("图片无法读取");
    return check;
}

// The check of a JPEG file through its luminance.
SymbolCheck checkJpegFile(const QByteArray& file, std::string_view gb, const std::optional<QRect>& logo, double share) {
    // Reused across calls on the thread, so its capacity settles at the largest picture decoded.
    thread_local std::vector<uint8_t> grey;
    int width = 0, height = 0;
    if (!jpegLuminance(file, grey, width, height)) return unreadableFile();
    return checkPixels({grey.data(), width, height, width}, gb, logo, share);
}

} // namespace

SymbolCheck checkPictureFile(const QByteArray& file, const QString& content, const std::optional<QRect>& logo,
                             double share) {
    // Files that begin with the JPEG start-of-image marker FF D8 take the luminance path; all
    // others go through Qt.
    if (file.startsWith("\xFF\xD8")) return checkJpegFile(file, text::toGb(content), logo, share);
    const QImage picture = QImage::fromData(file);
    if (picture.isNull()) return unreadableFile();
    return checkPicture(picture, content, logo, share);
}

SymbolCheck checkBatchPicture(const QByteArray& jpeg, const std::vector<uint8_t>& decodedLuma,
                              std::string_view gb, const std::optional<QRect>& logo) {
    constexpr int kSide = 500;
    // Luma of exactly 500 x 500, renderForSave's size, is checked directly. Otherwise the JPEG is
    // decoded with share 0.25, while the direct path uses checkPixels' default share.
    if (decodedLuma.size() != static_cast<size_t>(kSide) * kSide) return checkJpegFile(jpeg, gb, logo, 0.25);
    return checkPixels({decodedLuma.data(), kSide, kSide, kSide}, gb, logo);
}
