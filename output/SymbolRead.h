#pragma once
// The reading half of the self-check (SymbolCheck.h), without any toolkit, so
// that the encode fast path checks its pictures with the same readers in the
// same modes: where a symbol lies in grey pixels, whether plain readers
// (ZXing-C++'s ordinary read and zbar, QR only) read it back as its content,
// and the luminance contrast of its colours. SymbolCheck.h puts the outcome
// into words.

#include <cstdint>
#include <optional>
#include <string_view>

// 8-bit grey pixels, rows of stride bytes.
struct GreyPixels {
    const uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

// Where a symbol lies in a picture, in its pixels.
struct SymbolPlace {
    double left = 0, top = 0, side = 0; // the square of the modules, quiet zone excluded
    int modules = 0;                    // modules per side (17 + 4 x version)
    double modulePixels() const { return modules > 0 ? side / modules : 0; }
};

// The symbol's square found from its dark pixels: the bounding box of the dark
// pixels and the top edge of the top-left finder pattern (7 modules wide).
// Nothing when the picture does not look like one upright symbol.
std::optional<SymbolPlace> findSymbol(const GreyPixels& picture);

// Modules drawn narrower than this many pixels may not scan in print.
inline constexpr double kMinModulePixels = 3;
inline bool smallModules(double modulePixels) { return modulePixels > 0 && modulePixels < kMinModulePixels; }

enum class ReadBack {
    Reads,       // the content read back
    NotRead,     // a reader did not find it
    ZbarMissing, // ZXing-C++ read it; zbar could not be loaded to confirm
};

// Reads grey pixels back against the bytes encoded (GB18030, as the engines
// take a text): the decoded bytes must equal them, or the decoded text their
// UTF-8. With place (findSymbol's) and pureAllowed (nothing about the symbol
// calls for more), modules of 5 pixels or more are first read in pure mode
// (ZXing-C++ on the picture's pixel at each module's centre, no detection:
// fast), and reading there settles it. Otherwise, and when pure mode does not
// read, both ZXing-C++'s ordinary read (its default binarizer) and zbar must
// read it; zbar is loaded at the first read that needs it.
ReadBack readBack(const GreyPixels& picture, const std::optional<SymbolPlace>& place, bool pureAllowed,
                  std::string_view gb);

// A colour, 0xRRGGBB, with its opacity (0 transparent .. 255 opaque).
struct SymbolColour {
    uint32_t rgb = 0;
    int alpha = 255;
};

// The relative luminance of an sRGB colour (WCAG 2), 0 black .. 1 white; a
// colour not opaque is laid over white paper first.
double luminance(SymbolColour colour);

// The luminance contrast of two colours, (L1 + 0.05) / (L2 + 0.05), the
// lighter over the darker: 1 to 21.
double contrastRatio(SymbolColour dark, SymbolColour light);
// The minimum contrast phone readers need between modules and background.
inline constexpr double kMinContrast = 3.0;
