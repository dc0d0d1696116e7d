#include "PsyQrDcd.h"

#include "Decode.h"
#include "PictureFile.h"

#include <algorithm>
#include <iconv.h>
#include <new>
#include <string>
#include <vector>

#define EXPORT __attribute__((visibility("default")))

namespace {

// Each thread has its own last decode, so calls from several threads may overlap.
thread_local std::vector<decoder::Symbol> symbols;

std::string gbToUtf8(const char* in) {
    std::string src(in);
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return src;
    std::string out(src.size() * 4 + 8, '\0');
    char* s = src.data();
    size_t sLeft = src.size();
    char* d = out.data();
    size_t dLeft = out.size();
    while (sLeft > 0) {
        if (iconv(cd, &s, &sLeft, &d, &dLeft) != static_cast<size_t>(-1)) break;
        *d++ = *s++; // keep a byte that is not GB18030 as it is
        --sLeft;
        --dLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - dLeft);
    return out;
}

} // namespace

extern "C" {

EXPORT int DecodePictureFile(const char* path) {
    symbols.clear();
    if (!path) return -1;
    try {
        QImage gray;
        double scale = 1.0;
        const int status = decoder::loadPicture(gbToUtf8(path), gray, scale);
        if (status != 0) return status;
        symbols = decoder::decodePicture(gray, scale);
        return static_cast<int>(symbols.size());
    } catch (const std::bad_alloc&) {
        symbols.clear();
        return -5;
    }
}

EXPORT const char* GetDecodeDataString(int index) {
    if (index < 0 || static_cast<size_t>(index) >= symbols.size()) return nullptr;
    return symbols[static_cast<size_t>(index)].text.c_str();
}

EXPORT int GetDecodeSymbolInfo(int index, int* corners, int* version, int* level) {
    if (index < 0 || static_cast<size_t>(index) >= symbols.size()) return 0;
    const decoder::Symbol& s = symbols[static_cast<size_t>(index)];
    if (corners) std::copy(s.corners.begin(), s.corners.end(), corners);
    if (version) *version = s.version;
    if (level) *level = s.level;
    return 1;
}

EXPORT void FreeAllocateMemory(void) {
    symbols.clear();
    symbols.shrink_to_fit();
}

} // extern "C"
