#pragma once
// The BCH codes that guard a symbol's format information (15,5) and version
// information (18,6) (ISO/IEC 18004, 7.9 and annex C).

namespace qr {

// x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
constexpr int kFormatGenerator = 0x537;
// x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1
constexpr int kVersionGenerator = 0x1F25;
// What Model 2 format words are masked with; Model 1 uses kModel1FormatMask.
constexpr int kFormatMask = 0x5412;
constexpr int kModel1FormatMask = 0x2825;

// Number of significant bits (logical right shifts until 0).
int bitLength(int value);
// BCH check bits of value for the generator polynomial: the remainder of
// value * x^(degree) divided by it.
int bchCode(int value, int generator);
// The 15-bit Model 2 format word of the 5 data bits 0..31 (level code << 3 |
// mask), masked with kFormatMask (annex C, table C.1).
int formatCodeword(int data);
// The 18-bit version word of a version 7..40 (annex D, table D.1).
int versionCodeword(int version);

} // namespace qr
