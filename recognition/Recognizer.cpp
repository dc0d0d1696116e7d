#include "Recognizer.h"

#include "Text.h"
#include "VendorLibrary.h"

#include <mutex>

namespace {
VendorLibrary& library() {
    static VendorLibrary lib("PsyQrDcd.dll");
    return lib;
}
std::mutex& callMutex() {
    static std::mutex m;
    return m;
}
} // namespace

QString decoderMessage(int code) {
    switch (code) {
    case 0: return QStringLiteral("未找到 QR 代码符号。");
    case -1: return QStringLiteral("文件未找到！");
    case -2: return QStringLiteral("读取文件时发生错误。");
    case -3: return QStringLiteral("无法读取此格式文件。");
    case -4: return QStringLiteral("共享冲突，无法读取文件。");
    case -5: return QStringLiteral("内存不足。");
    default: return {};
    }
}

QString RecognizeFile(const QString& path) { return recognizeFileDetailed(path).text; }

Recognition recognizeFileDetailed(const QString& path) {
    using Decode = int(const char*);
    using GetText = const char*(int);
    using Free = void();
    VendorLibrary& lib = library();
    auto* decode = lib.get<Decode>("DecodePictureFile");
    auto* getText = lib.get<GetText>("GetDecodeDataString");
    auto* release = lib.get<Free>("FreeAllocateMemory");

    std::lock_guard lock(callMutex());
    const int n = decode(text::toGb(path).c_str());
    if (n < 1) return {n, decoderMessage(n), {}};
    Recognition result{n, QString(), {}};
    for (int i = 0; i < n; ++i) {
        const char* utf8 = getText(i);
        result.text = utf8 ? QString::fromUtf8(utf8) : QString();
        result.symbols.push_back({result.text, {}, 0, {}});
    }
    release();
    return result;
}
