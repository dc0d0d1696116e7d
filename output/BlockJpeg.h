#pragma once
// Baseline JPEG at quality 75 of pictures made of few distinct 8 x 8 blocks, as
// a symbol drawn large is: most blocks are one flat colour, and the others
// repeat the same module edges. Each distinct block is transformed once per
// thread (libjpeg's accurate integer DCT and libjpeg-turbo's quantizer, step
// for step, so the coefficients are the ones it computes), and libjpeg writes
// the coefficients with its standard tables. The bytes are those that
// libjpeg-turbo writes from the same planes with the accurate DCT.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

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
QByteArray encode(std::span<const Plane> planes, QString* error = nullptr);

} // namespace blockjpeg
