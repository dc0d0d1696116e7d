#pragma once
// Pictures the program saves for the user: JPEG encoding, the automatic save
// under a generated name, the save dialog, and the 500 x 500 render of the batch
// tools.

#include "Canvas.h"
#include "SymbolCheck.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

class Dialogs;

// Called with the exact bytes of a picture file once it is written.
using WrittenBytes = std::function<void(const QByteArray& bytes)>;

// The picture bytes re-encoded as JPEG at the writer's default quality; empty
// when the bytes are not a picture.
QByteArray encodeJpeg(const QImage& picture);
QByteArray encodeJpeg(const PictureBytes& picture);

// The text after the last "." of the whole name, "" when it has none.
QString extensionOf(const QString& name);

// dir + prefix + "_" + month, day, hour, minute, second (no leading zeros) +
// digit + ".jpg"; the directory is joined as stored.
QString autoSaveName(const QString& dir, const QString& prefix, const QDateTime& when, int digit);

// Saves the canvas as a 400 x 400 JPEG under a new automatic name in the folder
// dir with the file-name prefix (the settings "默认保存路径" and
// "默认保存文件名", as the window read them); a name already taken gets "_1",
// "_2", ... before ".jpg". Messages go through dialogs. The written path, or
// "" when nothing was written; written (when given) gets the bytes of the file
// written.
QString autoSave(const QImage& canvas, const QString& dir, const QString& prefix, Dialogs& dialogs,
                 const WrittenBytes& written = {});

// The bytes of a file to save under a name, drawn by the caller (a symbol in
// the options of 更多生成选项…, an SVG or a PDF); nothing: the canvas as it is.
using SaveRenderer = std::function<std::optional<QByteArray>(const QString& name)>;

// Asks for a name and saves the canvas stretched to 450 x 450 in the format the
// extension names (png, bmp, else JPEG; no extension: ".jpg" is added), or
// what render gives for the name; written (when given) gets the bytes of the
// file written. The path written, or "" when nothing was.
QString saveWithDialog(const QImage& canvas, Dialogs& dialogs, const WrittenBytes& written = {},
                       const SaveRenderer& render = {});

// The picture on a white 500 x 500 square (engine 1: the whole square; engine 2:
// (15, 15) 470 x 470) with the logo (null: none) at trunc(250 - s / 2); as JPEG.
QByteArray renderForSave(const PictureBytes& picture, int engine, const QImage& logo, int s);

// The self-check (SymbolCheck.h) of a picture (colour is read through its
// luminance) and of the bytes of a picture file (one that does not load does
// not read).
SymbolCheck checkPicture(const QImage& picture, const QString& content, const std::optional<QRect>& logo = {},
                         double share = 0.25);
SymbolCheck checkPictureFile(const QByteArray& file, const QString& content, const std::optional<QRect>& logo = {},
                             double share = 0.25);
// The self-check of a batch picture (batchJpeg) of the text whose GB18030
// bytes are gb, from the 500 x 500 luma plane that decoding it gives, as
// batchJpeg assembled it; from the bytes when that plane is not known (empty).
SymbolCheck checkBatchPicture(const QByteArray& jpeg, const std::vector<uint8_t>& decodedLuma,
                              std::string_view gb, const std::optional<QRect>& logo = {});
