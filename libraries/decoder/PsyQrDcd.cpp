/*
 * Implements the C interface over one list of symbols per thread. Each decode call empties that
 * list, loads the file (or wraps the caller's pixels), runs decodePicture and stores what it
 * returns. The getters then read the list by index until the next decode or FreeAllocateMemory. If
 * allocation fails during a decode, the list is left empty and the call returns -5.
 */
#include "PsyQrDcd.h"

#include "Decode.h"
#include "Gb18030.h"
#include "PictureFile.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#define EXPORT __attribute__((visibility("default")))

namespace {

// Each thread has its own last decode, so calls from several threads may overlap.
thread_local std::vector<decoder::Symbol> symbols;


} // namespace

extern "C" {

EXPORT int DecodePictureFile(const char* path) {
    // Cleared before any early return, so a failed call never leaves the getters reading an
    // earlier decode's symbols.
    symbols.clear();
    if (!path) return -1;
    try {
        QImage gray;
        double scale = 1.0;
        const int status = decoder::loadPicture(gb18030::toUtf8Lossy(path), gray, scale);
        if (status != 0) return status;
        // scale tells decodePicture how many times smaller gray is than the file's picture.
        symbols = decoder::decodePicture(gray, scale);
        return static_cast<int>(symbols.size());
    } catch (const std::bad_alloc&) {
        symbols.clear();
        return -5;
    }
}

EXPORT int DecodeGrayPicture(const unsigned char* pixels, int width, int height, int stride) {
    symbols.clear();
    if (!pixels || width < 1 || height < 1 || stride < width) return -3;
    // The product is taken in 64 bits so it cannot overflow int. For example, 8000 x 5000 =
    // 40,000,000 is over the bound and returns -5.
    if (static_cast<long long>(width) * height > 32LL * 1000 * 1000) return -5;
    try {
        // The caller's pixels, read in place.
        const QImage gray(pixels, width, height, stride, QImage::Format_Grayscale8);
        symbols = decoder::decodePicture(gray);
        return static_cast<int>(symbols.size());
    } catch (const std::bad_alloc&) {
        symbols.clear();
        return -5;
    }
}

EXPORT const char* GetDecodeDataString(int index) {
    if (index < 0 || static_cast<size_t>(index) >= symbols.size()) return nullptr;
    // The pointer stays valid only until this thread's list changes.
    return symbols[static_cast<size_t>(index)].text.c_str();
}

EXPORT int GetDecodeSymbolInfo(int index, int* corners, int* version, int* level) {
    if (index < 0 || static_cast<size_t>(index) >= symbols.size()) return 0;
    const decoder::Symbol& s = symbols[static_cast<size_t>(index)];
    // Copies every value of s.corners, so a non-null corners must have room for all of them.
    if (corners) std::copy(s.corners.begin(), s.corners.end(), corners);
    if (version) *version = s.version;
    if (level) *level = s.level;
    return 1;
}

EXPORT void FreeAllocateMemory(void) {
    symbols.clear();
    // clear keeps the capacity, so shrink_to_fit is what releases the vector's storage.
    symbols.shrink_to_fit();
}

} // extern "C"
