#include "PsyQrDcd.h"

#include "Decode.h"
#include "PictureFile.h"

#include <iconv.h>
#include <new>
#include <string>
#include <vector>

#define EXPORT __attribute__((visibility("default")))

namespace {

std::vector<std::string> texts;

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
    texts.clear();
    if (!path) return -1;
    try {
        QImage picture;
        const int status = decoder::loadPicture(gbToUtf8(path), picture);
        if (status != 0) return status;
        texts = decoder::decodePicture(picture);
        return static_cast<int>(texts.size());
    } catch (const std::bad_alloc&) {
        texts.clear();
        return -5;
    }
}

EXPORT const char* GetDecodeDataString(int index) {
    if (index < 0 || static_cast<size_t>(index) >= texts.size()) return nullptr;
    return texts[static_cast<size_t>(index)].c_str();
}

EXPORT void FreeAllocateMemory(void) {
    texts.clear();
    texts.shrink_to_fit();
}

} // extern "C"
