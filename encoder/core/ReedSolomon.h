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

// Corrects `block` (data then `checks` check codewords, each 0..255; 1 <=
// checks < its size) in place, where errors may be anywhere: correctErrata
// without erasures. False, the block left as it was, when there are more than
// maxErrors errors or they cannot be located.
bool correctErrors(std::vector<int>& block, int checks, int maxErrors);

// Corrects `block` in place, where the codewords at the indices `erasures`
// (0 the first data codeword; each counted once) may be wrong and up to
// maxErrors others are: Berlekamp-Massey started from the erasures' locator
// for the errata locator, Chien search for the places, Forney for the values.
// A code with c check codewords mends e erasures and t errors while 2t + e <= c.
// False, the block left as it was, when that does not hold, when there are
// more than maxErrors errors, or when they cannot be located.
bool correctErrata(std::vector<int>& block, int checks, const std::vector<int>& erasures, int maxErrors);

} // namespace qr
