#include "Recognizer.h"

#include "Language.h"
#include "PictureBounds.h"
#include "Text.h"
#include "VendorLibrary.h"

#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct RecognizerText {
    Q_DECLARE_TR_FUNCTIONS(RecognizerText)
};

using Decode = int(const char*);
using GetText = const char*(int);
using GetInfo = int(int, int*, int*, int*);
using Free = void();
using DecodeGray = int(const unsigned char*, int, int, int);

VendorLibrary& library() {
    static VendorLibrary lib("PsyQrDcd.dll");
    return lib;
}

// GetDecodeSymbolInfo, or null when the library beside the program is an older
// copy without it. Looked up once: the library stays loaded.
GetInfo* symbolInfoFunction() {
    static GetInfo* const f = []() -> GetInfo* {
        try {
            return library().get<GetInfo>("GetDecodeSymbolInfo");
        } catch (const LibraryUnavailable&) {
            return nullptr;
        }
    }();
    return f;
}

// DecodeGrayPicture, or null in an older library file. Looked up once.
DecodeGray* grayFunction() {
    static DecodeGray* const f = []() -> DecodeGray* {
        try {
            return library().get<DecodeGray>("DecodeGrayPicture");
        } catch (const LibraryUnavailable&) {
            return nullptr;
        }
    }();
    return f;
}

QString levelName(int level) {
    static const char* const names[] = {"L", "M", "Q", "H"};
    return level >= 0 && level < 4 ? QString::fromLatin1(names[level]) : QString();
}

// The library keeps each thread's last decode apart, so calls need no lock.
// decode runs the library's decode and returns its result code.
template <typename Run>
Recognition collect(Run decode) {
    VendorLibrary& lib = library();
    auto* getText = lib.get<GetText>("GetDecodeDataString");
    auto* release = lib.get<Free>("FreeAllocateMemory");
    GetInfo* getInfo = symbolInfoFunction();

    const int n = decode();
    if (n < 1) return {n, decoderMessage(n), {}};
    Recognition result{n, QString(), {}};
    for (int i = 0; i < n; ++i) {
        const char* utf8 = getText(i);
        DecodedSymbol symbol{utf8 ? QString::fromUtf8(utf8) : QString(), {}, 0, {}};
        int corners[8];
        int version = 0, level = -1;
        if (getInfo && getInfo(i, corners, &version, &level) == 1) {
            symbol.position = QPolygon({QPoint(corners[0], corners[1]), QPoint(corners[2], corners[3]),
                                        QPoint(corners[4], corners[5]), QPoint(corners[6], corners[7])});
            symbol.version = version >= 1 && version <= 40 ? version : 0;
            symbol.level = levelName(level);
        }
        result.text = symbol.text;
        result.symbols.push_back(std::move(symbol));
    }
    release();
    return result;
}

// The library's DecodePictureFile takes its path in GB18030; the descriptor's
// name is plain ASCII, the same in either.
Recognition recognizeDescriptor(int fd) {
    auto* decode = library().get<Decode>("DecodePictureFile");
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    return collect([&] { return decode(name.c_str()); });
}

int openErrorCode(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return -1;
    default: return -2;
    }
}

} // namespace

QString tooLargeMessage() {
    // Chinese counts pixels in 万 and 亿, English in millions: two texts.
    if (language::english()) return tooLargeMessageEnglish();
    return RecognizerText::
        tr("图片太大，无法识别（文件最多 %1 MB；GIF、TIFF、BMP、WebP、隔行 PNG 和渐进式 JPEG 最多 %2 万像素，"
           "其他最多 %3 亿像素）。")
            .arg(decoder::kMaxFileBytes >> 20)
            .arg(decoder::kFullDecodePixels / 10000)
            .arg(decoder::kMaxClaimedPixels / 100000000);
}

QString tooLargeMessageEnglish() {
    return QStringLiteral("the picture is too large to read (at most %1 MB per file; %2 million pixels for GIF, TIFF, "
                          "BMP, WebP, interlaced PNG and progressive JPEG, %3 million for the others)")
        .arg(decoder::kMaxFileBytes >> 20)
        .arg(decoder::kFullDecodePixels / 1000000)
        .arg(decoder::kMaxClaimedPixels / 1000000);
}

QString decoderMessage(int code) {
    switch (code) {
    case 0:
        return RecognizerText::tr("未找到 QR 代码符号。");
    case -1:
        return RecognizerText::tr("文件未找到！");
    case -2:
        return RecognizerText::tr("读取文件时发生错误。");
    case -3:
        return RecognizerText::tr("无法读取此格式文件。");
    // The library answers -4 for a folder and -5 for a picture beyond its
    // bounds (PictureBounds.h): say so, with the bounds.
    case -4:
        return RecognizerText::tr("这是一个文件夹，不是图片文件。");
    case -5: return tooLargeMessage();
    default: return {};
    }
}

std::optional<Recognition> recognizeGrayPicture(const unsigned char* pixels, int width, int height, int stride) {
    library().get<Decode>("DecodePictureFile"); // the library itself must load
    DecodeGray* decode = grayFunction();
    if (!decode) return std::nullopt;
    return collect([&] { return decode(pixels, width, height, stride); });
}

Recognition recognizeFile(const std::string& fsPath) {
    // The library must load before the file is touched.
    library().get<Decode>("DecodePictureFile");
    const int fd = ::open(fsPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = openErrorCode(errno);
        return {code, decoderMessage(code), {}};
    }
    struct stat st;
    int code = 0;
    if (::fstat(fd, &st) != 0) code = -2;
    else if (S_ISDIR(st.st_mode)) code = -4;
    else if (!S_ISREG(st.st_mode)) code = -2;
    if (code != 0) {
        ::close(fd);
        return {code, decoderMessage(code), {}};
    }
    // The descriptor's own name reaches the file whatever bytes its path holds.
    Recognition result = recognizeDescriptor(fd);
    ::close(fd);
    return result;
}

Recognition recognizeFile(const QString& path) { return recognizeFile(text::argumentBytes(path)); }
