#pragma once
// Picture files in, gray pictures out, within fixed bounds of time and memory.
//
// Formats decoded: JPEG, PNG, GIF, TIFF, BMP and WebP, recognised by the first
// bytes of the file, never by its name. Anything else (MNG, SVG, ICO, PPM, ...)
// is refused before a decoder sees it.
//
// The bounds (PictureBounds.h), so that no file costs more than about 300 MB:
//  - a picture whose header claims more than kMaxClaimedPixels is refused (-5)
//    before anything is decoded; so is a file over kMaxFileBytes, whose reading
//    alone would take seconds.
//  - the gray picture handed on is at most kWorkingPixels large. PNG is read
//    row by row through libpng and averaged down on the fly; JPEG is read
//    through libjpeg at 1/2, 1/4 or 1/8 of its size. Either way only the
//    smaller picture is ever held.
//  - GIF, TIFF, BMP, WebP and interlaced PNG can only be decoded whole, and a
//    progressive JPEG (or one in several scans) keeps every coefficient of the
//    whole picture: they are decoded up to kFullDecodePixels and refused (-5)
//    above it, the JPEG before libjpeg allocates anything, with libjpeg's own
//    memory bounded by kJpegMemoryBytes besides.
//  - PNG ancillary chunks are skipped without being held, a chunk may claim at most
//    kPngChunkBytes; libpng's and libjpeg's warnings are dropped, never printed.
// Only regular files are opened, and without blocking: a pipe, a device or a
// socket is refused (-2) and nothing ever waits on it.

#include "PictureBounds.h"

#include <QImage>
#include <string>

namespace decoder {

// Loads the picture at a file-system path into `gray` (Format_Grayscale8,
// transparent areas light as on a white page). Returns 0, or the code of
// DecodePictureFile: -1 no such file, -2 cannot be read (permission, or not a
// regular file), -3 not a known format or damaged/cut short, -4 a folder,
// -5 larger than the bounds above. `scale` is how many times smaller than the
// file's picture `gray` is (1 when read at full size).
int loadPicture(const std::string& path, QImage& gray, double& scale);

// A gray picture k times smaller, each pixel the mean of a k x k block (the
// last row and column of blocks may be narrower). k <= 1 gives it unchanged.
QImage averagedDown(const QImage& gray, int k);

} // namespace decoder
