#pragma once
// Builds the module matrix of one symbol: function patterns, format and version
// information, and the masked data (ISO/IEC 18004, 6.3 and 7.7-7.9). Cells: 0
// light, 1 dark, 255 empty.

#include "BitVector.h"
#include "ByteMatrix.h"
#include "Version.h"

#include <array>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

// A small table of integers parsed from text: rows split at "\r\n", cells at
// ","; each cell read as a number truncated to an integer. Fixed storage (up to
// 40 rows of 8 cells), so a builder's tables cost no allocation.
class IntTable {
public:
    static constexpr int kMaxRows = 40, kMaxColumns = 8;

    explicit IntTable(std::string_view text);
    int rows() const { return rows_; }
    int columns() const { return columns_; } // of the first row; -1 when rows differ
    int at(int row, int column) const { return cells_[static_cast<size_t>(row * kMaxColumns + column)]; }
    std::vector<int> row(int r) const;

private:
    std::array<int, kMaxRows * kMaxColumns> cells_{};
    int rows_ = 0;
    int columns_ = 0;
};

class MatrixBuilder {
public:
    // Parses the pattern tables.
    MatrixBuilder();

    // Clears the matrix, then places the function patterns, format and version
    // information and the data masked with mask (-1: unmasked). The result
    // depends on the arguments only.
    void buildMatrix(const BitVector& bits, const EcLevel& level, int version, int mask, ByteMatrix& matrix) const;
    void clearMatrix(ByteMatrix& matrix) const { matrix.fill(255); }
    void insertBasicPatterns(int version, ByteMatrix& matrix) const;
    void insertFinderPatternsAndSeparators(ByteMatrix& matrix) const;
    static bool isEmptyCell(int value) { return value == 255; }
    static bool isValidCell(int value) { return value == 0 || value == 1 || value == 255; }
    void insertFinderPattern(int x0, int y0, ByteMatrix& matrix) const;
    void insertDarkModule(ByteMatrix& matrix) const;
    void insertAlignmentPatterns(int version, ByteMatrix& matrix) const;
    void insertAlignmentPattern(int x0, int y0, ByteMatrix& matrix) const;
    void insertTimingPatterns(ByteMatrix& matrix) const;
    void insertHorizontalSeparator(int x0, int y0, ByteMatrix& matrix) const;
    void insertVerticalSeparator(int x0, int y0, ByteMatrix& matrix) const;

    // The 15-bit format word of a level and mask 0..7, masked with 0x5412.
    static int formatWord(const EcLevel& level, int mask);
    // The 18-bit version word of a version 7..40.
    static int versionWord(int version);
    // Appends the 15 masked format bits to the (empty) vector.
    void markTypeInfoBits(const EcLevel& level, int mask, BitVector& bits) const;
    void insertTypeInfo(const EcLevel& level, int mask, ByteMatrix& matrix) const;
    // The two cells (x, y) of format bit k (0..14) in a w x h matrix: the first
    // copy, then the second.
    std::array<std::pair<int, int>, 2> formatCells(int k, int w, int h) const;
    // Appends the 18 version bits to the (empty) vector.
    void markVersionInfoBits(int version, BitVector& bits) const;
    void insertVersionInfo(int version, ByteMatrix& matrix) const;
    // Fills every empty cell with data bits in zig-zag order, masked; 0 after
    // the last bit.
    void insertDataBits(const BitVector& bits, int mask, ByteMatrix& matrix) const;

    // The parsed tables, for tests.
    const IntTable& alignmentCentres() const { return alignmentCentres_; }
    const IntTable& formatCoordinates() const { return formatCoordinates_; }

private:
    void loadPatternTables();
    [[noreturn]] void error(const char* method, std::string message) const;

    IntTable finder_{""}, horizontalSeparator_{""}, verticalSeparator_{""}, alignment_{""}, alignmentCentres_{""},
        formatCoordinates_{""};
    std::string className_ = "矩阵应用类";
};

} // namespace qr
