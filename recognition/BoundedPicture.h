#pragma once
// Pictures that the clipboard or another program hands in, read within the
// bounds of PictureBounds.h: a file of at most kMaxPictureBytes, a picture of at
// most kMaxPicturePixels (four 4K screens fit; 64 million pixels take 256 MB as
// RGB32), a progressive JPEG of at most decoder::kFullDecodePixels (its decoder
// keeps every coefficient of the whole picture).

#include "PictureBounds.h"

#include <QByteArray>
#include <QImage>
#include <QString>

constexpr qint64 kMaxPictureBytes = decoder::kMaxFileBytes;
constexpr qint64 kMaxPicturePixels = decoder::kMaxHandedPixels;

struct PictureRead {
    QImage image;  // null when the picture could not be had
    QString error; // why, in the user's words; "" when image is set
};

// The picture in bytes of any format Qt reads; the size is checked from the
// header before anything is decoded.
PictureRead readPicture(const QByteArray& bytes);

// The picture in a file: a regular file only (never a pipe or a device), of at
// most kMaxPictureBytes.
PictureRead readPictureFile(const QString& path);

// True when path is a regular file whose header names a picture Qt reads; reads
// only the header.
bool isPictureFile(const QString& path);
