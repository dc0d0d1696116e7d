#pragma once
// Reed-Solomon coding over the QR field with the generator
// (x + a^0)(x + a^1)...(x + a^(n-1)) (ISO/IEC 18004, 7.5.2): systematic
// encoding, and correction of a block read back.

#include "GF256.h"

#include <cstdint>
#include <vector>

namespace qr {

class RsEncoder {
public:
    // Keeps the field (reports "GF标识不相同" unless it is the QR field) and
    // resets the generator cache to [1].
    void init(const GF256& field);
    // The generator of the given degree, extending the cache as needed.
    GF256Poly buildGenerator(int degree);
    // work holds k data codewords followed by n places; fills those n places.
    void encode(std::vector<int>& work, int n);
    // The n check bytes of the k data bytes (k >= 1, n >= 1, else reported). Needs
    // init first.
    void encode(const uint8_t* data, int k, int n, uint8_t* ec);

private:
    std::string className_ = "RS编码器类";
    const GF256* field_ = nullptr;
    std::vector<GF256Poly> generators_;
};

// The n error-correction bytes of one data block.
std::vector<uint8_t> generateEcBytes(const std::vector<uint8_t>& data, int n);

// Corrects `block` (data then `checks` check codewords, each 0..255) in place:
// Berlekamp-Massey for the error locator, Chien search for the positions,
// Forney for the values. False when there are more than maxErrors errors or
// they cannot be located; the block is then left half mended.
bool correctErrors(std::vector<int>& block, int checks, int maxErrors);

} // namespace qr
