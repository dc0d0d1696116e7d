#pragma once
// The 500 x 500 JPEG of the batch tools, made straight from an engine-1 symbol:
// the same picture that renderForSave gives for the symbol's 600 x 600 picture
// (createQrPicture), without the 24-bit picture, its loading, the colour surface
// and the colour-to-grey conversion. A surface in 8-bit grey is built a row at a
// time (each distinct row once, then copied) and encoded at the settings of Qt's
// JPEG writer (libjpeg-turbo), each distinct 8 x 8 block transformed once, so
// that equal pixels give equal bytes. Only a logo with colour makes the JPEG
// colour (4:2:0), as it does there.

#include "QrEncoder.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The 500 x 500 surface before encoding: white, the symbol's 600 x 600 picture
// drawn (nearest pixel, as the painter draws without smoothing) into
// (0, 0, 500, 500) for engine 1 and (15, 15, 470, 470) for any other engine, the
// logo (null: none) into the square of side s at trunc(250 - s / 2).
// Format_Grayscale8 when the logo is null or grey, else Format_RGB32; a null
// image when memory runs out. code must be a finished symbol (encodeSymbol).
QImage batchSurface(const qr::QrCode& code, int engine, const QImage& logo, int s);

// The square the logo (null: none) of side s covers on that surface, for the
// self-check; nothing without a logo.
std::optional<QRect> batchLogoSquare(const QImage& logo, int s);

// batchSurface encoded as a baseline JPEG at quality 75 (one grey component, or
// YCbCr 4:2:0), with the JFIF resolution Qt's writer records for a new picture.
// Empty when encoding failed, and then *error (when given) says why; never a
// part of a picture.
//
// With decodedLuma: also the 500 x 500 luma plane (rows packed) that decoding
// the JPEG gives, assembled from the decoded blocks beside their coefficients
// (BlockJpeg.h); left empty when it is not known that way (a colour logo that
// reaches the last columns goes through TurboJPEG; a library whose decoder
// rounds otherwise), and then only decoding the bytes tells.
QByteArray batchJpeg(const qr::QrCode& code, int engine, const QImage& logo, int s, QString* error = nullptr,
                     std::vector<uint8_t>* decodedLuma = nullptr);

// A grey (Format_Grayscale8) or colour (Format_RGB32) picture as such a JPEG;
// empty with *error set when it cannot be encoded (null picture, other format,
// encoder failure). decodedLuma as for batchJpeg.
QByteArray encodeSurfaceJpeg(const QImage& surface, QString* error = nullptr,
                             std::vector<uint8_t>* decodedLuma = nullptr);
