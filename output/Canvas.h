#pragma once
// The main window's 400 x 400 canvas: how a symbol picture is placed on it, how
// the logo is laid over its centre, and the logo preview.

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <vector>

using PictureBytes = std::vector<uint8_t>;

inline constexpr int kCanvasSide = 400;
inline const QColor kCanvasBackground(128, 128, 128);

// The picture in the bytes of a picture file; the engines' uncompressed 24-bit
// BMPs are read directly, everything else through the image readers.
QImage pictureFromBytes(const PictureBytes& bytes);

// A fresh canvas in its background colour.
QImage makeCanvas();

// Draws the logo (nothing when it is null) stretched into the square of side s
// starting at trunc(centre - s / 2) on both axes.
void drawLogo(QPainter& painter, const QImage& logo, double centre, int s);

// A logo file read at side s; null when it does not load.
QImage loadLogoFile(const QString& path, int s);

// Why a file cannot be the logo ("是文件夹", "文件不存在", "不是图片", ...), in
// the user's words; "" when it loads as a picture.
QString logoFileProblem(const QString& path);

// Whitens the canvas, draws the picture (engine 1 at (-5, -5) 410 x 410, engine 2
// at (15, 15) 370 x 370) and the logo (none when null, as loadLogoFile reads
// it at side s) at (p, p) s x s.
void drawResult(QImage& canvas, const PictureBytes& picture, int engine, const QImage& logo, int s);

// The canvas in its background colour with the logo alone (nothing happens
// when the logo is null).
void previewLogo(QImage& canvas, const QImage& logo, int s);
