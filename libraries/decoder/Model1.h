#pragma once
// QR Code Model 1, the original QR symbol (ISO/IEC 18004:2000, Annex M), still
// found on old labels and in old scans. ZXing-C++ 1.4 and zbar read Model 2
// only. Model 1 has the same finder and timing patterns, but no alignment
// patterns, its own format-information mask (0x2825), its own codeword
// placement and block table, and a data stream that opens with four 0 bits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace decoder {

// A symbol read from its modules.
struct Model1Text {
    std::string text; // UTF-8
    int version = 0;  // 1..14
    int level = -1;   // 0 L, 1 M, 2 Q, 3 H
};

// Reads the modules of a d x d symbol (d = 17 + 4 v, v = 1..14; row by row,
// 1 dark) as a Model 1 symbol. Nothing when the format information fits no
// Model 1 code, when the errors are more than the error correction mends with
// a margin (a wrong text is worse than none), or when the data stream is not
// well formed.
std::optional<Model1Text> readModel1(const std::vector<uint8_t>& modules, int dimension);

} // namespace decoder
