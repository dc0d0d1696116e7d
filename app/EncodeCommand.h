#pragma once
// `qrtool encode`: a text to a symbol picture (bmp, png, jpg, svg, pdf) or a
// drawing in the terminal. Engine 1's plain bmp, png, any svg and drawings need
// only the encoder, so the encode module runs them without the widget toolkit;
// JPEG, PDF, engine 2 and pictures in colours, with a caption, another quiet
// zone or a print size need the program module.

#include "CommandLine.h"
#include "SymbolCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QString;
namespace qr {
class ByteMatrix;
}

// A symbol asked for in colours, another quiet zone, a print size, with a
// caption or as a PDF: drawn by the program module (SymbolStyle.h).
struct StyledRequest {
    enum class Format { Png, Jpeg, Bmp, Pdf };
    enum class Page { Symbol, A4, Letter };
    Format format = Format::Png;
    Page page = Page::Symbol;
    int margin = 4;        // quiet zone, modules
    SymbolColour dark{0x000000, 255};
    SymbolColour light{0xFFFFFF, 255}; // alpha 0: transparent
    int pixels = 600;      // side of the symbol, quiet zone included
    double millimetres = 0; // > 0: the printed side, pixels follow from dpi
    int dpi = 300;
    QString caption;       // "" for none
    char level = 'Q';
    bool verify = true;
};

struct StyledFile {
    std::string bytes; // empty when the writer failed
    SymbolCheck check; // when verify: the picture as a reader meets it
};

// What the encoding takes from the program module.
class ProgramPictures {
  public:
    virtual ~ProgramPictures() = default;
    // A picture (BMP bytes) as JPEG, or as PNG when jpeg is false.
    virtual std::string reencode(const std::vector<uint8_t>& bmp, bool jpeg) const = 0;
    // Engine 2's picture (a BMP) of a GB18030 text; empty when it made none.
    // Throws LibraryUnavailable.
    virtual std::vector<uint8_t> engine2(std::string_view gbText) const = 0;
    // Whether the picture file (BMP, PNG or JPEG bytes) reads back as the
    // GB18030 bytes gbText (SymbolCheck.h).
    virtual SymbolCheck check(std::string_view file, std::string_view gbText) const = 0;
    // The file of a styled symbol (GB18030 text gbText, for the check).
    virtual StyledFile styled(const qr::ByteMatrix& matrix, const StyledRequest& request,
                              std::string_view gbText) const = 0;
};

// Returned by encodeCommand when it needs the program module and was run
// without it; nothing was read or written then.
inline constexpr int kNeedsProgram = -1;

extern const cli::CommandSpec kEncodeSpec;

// A colour as the command line takes it: "#rrggbb" or "rrggbb", and for a
// background "transparent" (or "none"); nothing when it is neither.
std::optional<SymbolColour> colourOfText(const QString& text, bool background);

// Runs `encode` (args[0] "encode"); the exit status, or kNeedsProgram when
// program is null and the run needs it.
int encodeCommand(const QStringList& args, const cli::Io& io, const ProgramPictures* program);
