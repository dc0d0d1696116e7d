#pragma once
// One row of batch generation drawn as a BatchLook says (a format, a size,
// colours, a caption) rather than as the window's 500 x 500 JPEG.

#include "BatchCore.h"

struct LookedPicture {
    QByteArray bytes;  // the file; empty when it could not be made
    QString unverified; // with verify: the warning of a picture that may not scan, "" when it passes
};

// The file for a row (content, its caption as look.captions says) in the
// look's format; throws qr::EncoderAbort when the encoder refuses the content.
// With verify the picture is read back as a reader meets it (an SVG or PDF as
// it shows at its pixel size) and its colours judged.
LookedPicture drawLooked(const GenerationRow& row, const BatchLook& look, bool verify);
