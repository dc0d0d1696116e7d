#pragma once
// Baseline JPEG at quality 75 of pictures made of few distinct 8 x 8 blocks, as
// a symbol drawn large is: most blocks are one flat colour, and the others
// repeat the same module edges. Each distinct block is transformed once per
// thread (libjpeg's accurate integer DCT and libjpeg-turbo's quantizer, step
// for step, so the coefficients are the ones it computes), and libjpeg writes
// the coefficients with its standard tables. The bytes are those that
// libjpeg-turbo writes from the same planes with the accurate DCT.
//
// Beside each block's coefficients it can keep what a decoder makes of them:
// dequantized and put through libjpeg's accurate integer inverse DCT with its
// range limit. Entropy coding loses nothing, so the luma plane assembled from
// those blocks is what decoding the written bytes gives, without decoding.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace blockjpeg {

struct Plane {
    const uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};

// One plane: a grey picture. Three: luma of width x height and the two colour
// differences (blue, then red) at half size rounded up (4:2:0). Past its last
// column and row, each plane is taken as repeating them. Empty with *error set
// when libjpeg fails (out of memory) or the planes do not fit together.
//
// With decodedLuma, it is also given the luma plane a decoder makes of the
// bytes (width x height, rows packed), or left empty when decodesAsLibrary()
// is false.
QByteArray encode(std::span<const Plane> planes, QString* error = nullptr,
                  std::vector<uint8_t>* decodedLuma = nullptr);

// Whether the luma planes encode assembles equal, byte for byte, what
// libjpeg-turbo decodes from the bytes (tjDecompress2 to grey with its default
// accurate inverse DCT): tried once per process on a small picture of noise,
// edges and extremes, grey and in colour. A library whose decoder rounds
// otherwise makes it false, and callers then decode the bytes.
bool decodesAsLibrary();

} // namespace blockjpeg
