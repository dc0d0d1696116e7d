#pragma once
// Grid of byte cells, one per module: x is the column, y the row, (0, 0) top left.
// The encoder stores 0 (light), 1 (dark) and 255 (empty).

#include <cstdint>
#include <string>
#include <vector>

namespace qr {

class ByteMatrix {
public:
    // A new matrix has one cell holding 0 and width and height 0.
    ByteMatrix() : cells_(1, 0) {}

    int height() const { return height_; }
    int width() const { return width_; }
    // A copy of the cells, height rows of width columns.
    std::vector<std::vector<uint8_t>> cells() const;
    // Copies the array into the cells element by element, without resizing;
    // reports "不是矩阵" for an array with no rows or no columns.
    void setCells(const std::vector<std::vector<uint8_t>>& array);
    // A width x height matrix of zeros; both must be greater than 0.
    void init(int width, int height);
    uint8_t get(int x, int y) const { return cells_[index(x, y)]; }
    void set(int x, int y, uint8_t value) { cells_[index(x, y)] = value; }
    void fill(uint8_t value = 0);
    // One line per row, cell values in decimal separated by ",", rows by "\r\n".
    std::string toText() const;

    // Row-major cells, for loops that read the whole matrix.
    const uint8_t* data() const { return cells_.data(); }
    uint8_t* data() { return cells_.data(); }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }

    std::string className_ = "字节矩阵类";
    std::vector<uint8_t> cells_;
    int width_ = 0;
    int height_ = 0;
};

// Calls run(x, y, length) for every row's runs of dark (1) cells, rows top
// down, each row left to right: how the vector writers draw whole modules.
template <class Run> void forEachDarkRun(const ByteMatrix& matrix, Run&& run) {
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width();) {
            if (matrix.get(x, y) != 1) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < matrix.width() && matrix.get(x, y) == 1) ++x;
            run(start, y, x - start);
        }
}

} // namespace qr
