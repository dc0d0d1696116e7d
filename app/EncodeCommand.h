#pragma once
// `qrtool encode`: a text to a symbol picture (bmp, png, jpg, svg) or a drawing
// in the terminal. Engine 1's bmp, png, svg and drawings need only the encoder,
// so the encode module runs them without the widget toolkit; JPEG and engine 2
// need the program module.

#include "CommandLine.h"
#include "SymbolCheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QString;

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
};

// Returned by encodeCommand when it needs the program module and was run
// without it; nothing was read or written then.
inline constexpr int kNeedsProgram = -1;

extern const cli::CommandSpec kEncodeSpec;

// Runs `encode` (args[0] "encode"); the exit status, or kNeedsProgram when
// program is null and the run needs it.
int encodeCommand(const QStringList& args, const cli::Io& io, const ProgramPictures* program);
