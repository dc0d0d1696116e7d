#pragma once
// Whether a picture we write or show reads back as its content, checked as
// plain readers read it (ZXing-C++'s ordinary read and zbar, QR only, none of
// the recognition stages; SymbolRead.h reads), and why it may not scan
// elsewhere: modules drawn under 3 pixels, or a logo that covers more than the
// correction level can repair.
//
// The check reads the exact pixels (the canvas), the exact file bytes (JPEG,
// PNG, BMP), or the luma plane that decoding a JPEG gives (BatchPicture.h).
// A symbol whose square can be found in the picture, that carries no hint,
// has modules of 5 pixels or more and whose logo leaves its alignment patterns
// free is first read in pure mode (ZXing-C++ on the picture's pixel at each
// module's centre, no detection: fast), and reading there settles it. Any
// other picture (a hint, smaller modules, a logo over an alignment pattern, no
// square found, a pure-mode failure) passes only when both ZXing-C++'s
// ordinary read (its default binarizer) and zbar read its content.

#include "SymbolRead.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>

struct SymbolCheck {
    bool reads = true;  // the reader found the content
    QStringList hints;  // why the symbol may not scan (in the interface language), empty when none
    // The colours leave too little contrast for phone readers: the symbol may
    // not scan even when the check read it (colourCheck).
    bool poorContrast = false;

    // Whether the symbol passes: it reads and its colours are fit to scan.
    bool passes() const { return reads && !poorContrast; }

    // The line shown to the user: "" when the symbol reads and has no hint;
    // "注意：此二维码可能无法扫描（reason）" when it does not read; a milder
    // "提示：" line when it reads but a hint applies.
    QString warning() const;
    // The reason in the brackets of warning(): the hints, or what an unread
    // symbol without a hint most likely has.
    QString reason() const;
};

// The share of codewords the level repairs (ISO/IEC 18004, 4.9: L 7 %, M 15 %,
// Q 25 %, H 30 %), for the level letter; Q's for anything else.
double repairShare(char level);

// Hints for a symbol at place with an optional logo square (picture pixels)
// at the given repair share.
QStringList symbolHints(const SymbolPlace& place, const std::optional<QRect>& logo, double share);

// Checks grey pixels against the bytes encoded (GB18030, as the engines take
// a text): the decoded bytes must equal them, or the decoded text their UTF-8.
// (checkPicture and checkPictureFile in ImageFiles.h take pictures and
// picture files.)
SymbolCheck checkPixels(const GreyPixels& picture, std::string_view gb, const std::optional<QRect>& logo = {},
                        double share = 0.25);

// Adds to a check what the colours say: a contrast under kMinContrast is poor
// ("颜色对比度只有 1.8:1，低于 3:1"), dark modules lighter than the background
// a hint ("部分扫描器无法识别反色二维码").
void colourCheck(SymbolCheck& check, SymbolColour dark, SymbolColour light);

// The logo square drawn centred at `centre` with side s, as drawLogo places it.
QRect logoSquare(double centre, int s);
