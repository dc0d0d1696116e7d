#pragma once
// Engine 1: text (GB18030 bytes) in, QR symbol out, as a module matrix or as the
// bytes of a 24-bit BMP picture. Reentrant: each call owns its records; the
// shared tables are read-only.

#include "BitVector.h"
#include "ByteMatrix.h"
#include "Version.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

// The most data bytes any symbol holds besides its mode, count and terminator
// (version 40 at level L: 2956 data codewords, 3 of them taken by those).
inline constexpr std::size_t kMaxDataBytes = 2953;
// The longest content (GB18030 bytes) that may fit a symbol at all: an
// alphanumeric character takes 5.5 bits, and byte mode's UTF-8 is at least half
// as long as the GB18030 it comes from. Longer content is reported as no version
// holding it before any bit is made.
inline constexpr std::size_t kMaxContentBytes = 2 * kMaxDataBytes;

// The record of one encoding.
class QrCode {
public:
    std::optional<Mode> mode;
    std::optional<EcLevel> level;
    int version = -1;
    int sideLength = -1;
    int mask = -1;
    int totalCodewords = -1;
    int dataCodewords = -1;
    int ecCodewords = -1;
    int numBlocks = -1;
    ByteMatrix matrix;

    // True when none of the seven sizes is unset.
    bool isValid() const;
    static bool isValidMask(int mask) { return mask >= 0 && mask <= 7; }

private:
    std::string className_ = "二维码类";
};

class QrEncoder {
public:
    // Parses the alphanumeric table.
    QrEncoder();

    // Data encoding (ISO/IEC 18004, 7.4).
    const Mode& chooseMode(std::string_view text) const;
    // The alphanumeric code of a byte value, -1 when it has none.
    int alphanumericCode(int value) const;
    void appendBytes(std::string_view text, const Mode& mode, BitVector& bits) const;
    void appendAlphanumericBytes(std::string_view text, BitVector& bits) const;
    // The text converted from GB18030 to UTF-8, 8 bits per byte; nothing at all
    // when the text is not valid GB18030.
    void appendByteModeBytes(std::string_view text, BitVector& bits) const;
    // Chooses the smallest version with data codewords >= n + 3 and stores the sizes.
    void initQrCode(int n, const EcLevel& level, const Mode& mode, QrCode& code) const;
    void appendModeInfo(const Mode& mode, BitVector& bits) const;
    void appendLengthInfo(int count, int version, const Mode& mode, BitVector& bits) const;
    void terminateBits(int dataCodewords, BitVector& bits) const;

    // Error correction and interleaving (7.5, 7.6).
    // (data bytes, error-correction bytes) of block b.
    std::pair<int, int> blockSizesForId(int total, int data, int blocks, int b) const;
    void interleaveWithEcBytes(const BitVector& bits, int total, int data, int blocks, BitVector& result) const;

    // The whole pipeline into code. Content over kMaxContentBytes, or whose
    // byte-mode UTF-8 is over kMaxDataBytes, is reported ("初始化二维码", as when
    // no version holds it) before any bit is appended.
    void encode(std::string_view content, const EcLevel& level, QrCode& code) const;
    int maskPenalty(const ByteMatrix& matrix) const;
    // The mask 0..7 with the lowest penalty (ties to the lowest number); the
    // matrix is left holding the build with that mask.
    int chooseMask(const BitVector& bits, const EcLevel& level, int version, ByteMatrix& matrix) const;

private:
    std::string className_ = "编码类";
    std::vector<int> alphanumericTable_;
};

// The checks of the entry operation, then the pipeline: content made only of
// spaces is reported ("没有编码内容"), so is a level text other than L, M, Q, H
// in either case; no level means L.
QrCode encodeSymbol(std::string_view content, std::optional<std::string_view> level);

// Engine 1's picture: a width x height 24-bit BMP (100 when <= 0) of the symbol
// with a light margin of at least two modules; dark modules black unless a
// colour other than (255, 255, 255) is given, then shaded row by row; a square
// of half-size blankHalf at the centre stays white.
std::vector<uint8_t> createQrPicture(std::string_view content, std::optional<std::string_view> level = std::nullopt,
                                     int width = 0, int height = 0, int red = 255, int green = 255, int blue = 255,
                                     int blankHalf = 0);
// The same picture of a symbol already encoded.
std::vector<uint8_t> symbolPicture(const QrCode& code, int width, int height, int red = 255, int green = 255,
                                   int blue = 255, int blankHalf = 0);

// max(width, side + 4) x max(height, side + 4) cells, one per pixel, 1 dark.
ByteMatrix scaleMatrix(const QrCode& code, int width, int height);
std::vector<uint8_t> drawPicture(const ByteMatrix& scaled, int width, int height, int red, int green, int blue,
                                 int half);
// Each component clamped to 0..255; r + g * 256 + b * 65536.
int packColour(int r, int g, int b);

// The finished matrix as rows of "#" (dark) and "." (light).
std::string matrixText(const ByteMatrix& matrix);

} // namespace qr
