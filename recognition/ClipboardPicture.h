#pragma once
// A picture from the clipboard, as a file the decoder can read: picture data
// (image/png, image/jpeg, image/bmp, or a picture of this program) or a list of
// files (text/uri-list, as file managers copy files).

#include <QString>

class QMimeData;

class ClipboardPicture {
public:
    ClipboardPicture() = default;
    ClipboardPicture(ClipboardPicture&& other) noexcept;
    ClipboardPicture& operator=(ClipboardPicture&& other) noexcept;
    ClipboardPicture(const ClipboardPicture&) = delete;
    ClipboardPicture& operator=(const ClipboardPicture&) = delete;
    // Removes the temporary copy, if one was made.
    ~ClipboardPicture();

    bool ok() const { return !path_.isEmpty(); }
    // The picture file: a copied file itself, or a PNG copy of picture data in
    // this process's private temporary folder (removed with this object).
    const QString& path() const { return path_; }
    // Why there is no picture: "剪贴板中没有图片", or that text followed by the
    // reason (too large, not a picture, ...).
    const QString& message() const { return message_; }

    static ClipboardPicture failure(QString message);
    static ClipboardPicture file(QString path, bool temporary);

private:
    QString path_;
    QString message_;
    bool temporary_ = false;
};

// The message for a clipboard that holds no picture.
QString noClipboardPicture();

// The picture in the given clipboard content. Picture data wins over a file
// list; of a file list the first picture file is taken (local files only).
// Bounded: data over kMaxPictureBytes or pictures over kMaxPicturePixels are
// refused with a message, and nothing but a file's header is read to choose it.
ClipboardPicture pictureFromMime(const QMimeData* mime);

// The picture on the system clipboard; needs a QGuiApplication (a display).
// For `qrtool decode --clipboard`: ok() gives path() to decode, else print
// message() and fail.
ClipboardPicture pictureFromClipboard();
