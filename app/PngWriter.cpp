/*
 * Encodes a cell matrix as a 1-bit greyscale PNG held in memory. pngOfCells creates the libpng
 * structures and sends libpng's output into a std::string through append. It leaves every call
 * that may longjmp to writeRows, which packs each row with packRow into one buffer reused for all
 * rows.
 */
#include "PngWriter.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace {

// libpng's write callback appends each chunk of output to the string that was given to
// png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

// One row of cells as 1-bit grey: dark cells 0, the rest 1.
void packRow(const uint8_t* cells, int width, png_byte* row) {
    // Start all white, then clear one bit per dark cell, most significant bit first: for width 10
    // the row has 2 bytes, and cell 9 clears mask 0x40 of byte 1.
    std::fill(row, row + (width + 7) / 8, png_byte(0xFF));
    for (int x = 0; x < width; ++x)
        if (cells[x] == 1) row[x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
}

// Everything libpng may leave by longjmp, with nothing of ours alive across it.
bool writeRows(png_structp png, png_infop info, const qr::ByteMatrix& cells, png_byte* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(cells.width()), static_cast<png_uint_32>(cells.height()),
                 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < cells.height(); ++y) {
        packRow(cells.data() + static_cast<size_t>(y) * static_cast<size_t>(cells.width()), cells.width(),
                row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string pngOfCells(const qr::ByteMatrix& cells) {
    std::string out;
    std::vector<png_byte> row(static_cast<size_t>((cells.width() + 7) / 8));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (info) {
        png_set_write_fn(png, &out, append, flush);
        written = writeRows(png, info, cells, row.data());
    }
    // info is null when its creation failed, so only the write struct is passed then.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return written ? out : std::string();
}
