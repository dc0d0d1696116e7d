/*
 * Stores the grid row-major in one flat vector, with cell (x, y) at y * width + x, and converts it
 * to and from nested rows and a decimal text dump.
 */
#include "ByteMatrix.h"

#include "EncoderError.h"

#include <algorithm>
#include <cassert>

namespace qr {

std::vector<std::vector<uint8_t>> ByteMatrix::cells() const {
    std::vector<std::vector<uint8_t>> out(static_cast<size_t>(height_));
    // Each row is the width_ bytes that start at that row's first cell; a default matrix has
    // height 0, so it yields no rows.
    for (int y = 0; y < height_; ++y) out[static_cast<size_t>(y)].assign(&cells_[index(0, y)], &cells_[index(0, y)] + width_);
    return out;
}

void ByteMatrix::setCells(const std::vector<std::vector<uint8_t>>& array) {
    const size_t rows = array.size();
    const size_t columns = rows ? array[0].size() : 0;
    if (rows < 1 || columns < 1) fail(className_, "置字节矩阵", "不是矩阵");
    // The column count comes from the first row. A shorter row copies only its own cells, and the
    // asserts catch an oversized array only in debug builds.
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < columns && j < array[i].size(); ++j) {
            assert(static_cast<int>(i) < height_ && static_cast<int>(j) < width_);
            cells_[index(static_cast<int>(j), static_cast<int>(i))] = array[i][j];
        }
}

void ByteMatrix::init(int width, int height) {
    assert(width > 0 && height > 0);
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void ByteMatrix::fill(uint8_t value) { std::fill(cells_.begin(), cells_.end(), value); }

std::string ByteMatrix::toText() const {
    std::string out;
    for (int y = 0; y < height_; ++y) {
        if (y) out += "\r\n";
        for (int x = 0; x < width_; ++x) {
            if (x) out += ',';
            out += std::to_string(get(x, y));
        }
    }
    return out;
}

} // namespace qr
