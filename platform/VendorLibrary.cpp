#include "VendorLibrary.h"

#include "Files.h"
#include "LibraryImages.h"
#include "Paths.h"
#include "Reasons.h"
#include "SharedObjectCheck.h"
#include "Text.h"

#include <QCoreApplication>
#include <dlfcn.h>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct VendorLibraryText {
    Q_DECLARE_TR_FUNCTIONS(VendorLibraryText)
};

std::string unavailable(const std::string& file, const std::string& reason) {
    return VendorLibraryText::tr("无法加载 %1：%2")
        .arg(QString::fromStdString(file), QString::fromStdString(reason))
        .toStdString();
}

std::string_view embeddedImage(const std::string& fileName) {
    for (const LibraryImage& image : libraryImages())
        if (fileName == image.fileName) return image.bytes;
    return {};
}

// The user's copy of an embedded library in the data folder, brought up to
// date with the program's own bytes (an older program's copy would otherwise
// be loaded after an update). "" with the reason when it cannot be written.
std::string dataFolderCopy(const std::string& fileName, std::string& reason) {
    const std::string_view bytes = embeddedImage(fileName);
    const std::string dir = paths::dataFolder();
    if (bytes.empty() || dir.empty()) {
        reason = VendorLibraryText::tr("文件不存在").toStdString();
        return {};
    }
    const std::string path = files::joinPath(dir, fileName);
    if (const auto present = files::readFile(path, bytes.size() + 1); present && *present == bytes) return path;
    paths::makeFolders(dir);
    if (!files::writeFileAtomic(path, bytes)) {
        const QString why = reasons::notWritable(path);
        reason = (why.isEmpty()
                      ? VendorLibraryText::tr("无法写入 %1").arg(QString::fromStdString(path))
                      : VendorLibraryText::tr("无法写入 %1（%2）").arg(QString::fromStdString(path), why))
                     .toStdString();
        return {};
    }
    return path;
}

// Beside the program when there; for an installed program, else the installed
// library folder, else the user's copy of the embedded bytes.
std::string locate(const std::string& fileName) {
    const std::string beside = files::joinPath(files::runDirectory(), fileName);
    if (files::exists(beside)) return beside;
    if (paths::portable())
        throw LibraryUnavailable(unavailable(
            fileName,
            VendorLibraryText::tr("文件不存在（%1）").arg(QString::fromStdString(beside)).toStdString()));
    const std::string installed = files::joinPath(paths::installedLibraryFolder(), fileName);
    if (files::exists(installed)) return installed;
    std::string reason;
    std::string copy = dataFolderCopy(fileName, reason);
    if (copy.empty()) throw LibraryUnavailable(unavailable(fileName, reason));
    return copy;
}

} // namespace

void* VendorLibrary::function(const char* name) {
    std::lock_guard lock(mutex_);
    if (!handle_) {
        const std::string path = locate(fileName_);
        if (auto problem = sharedObjectProblem(path))
            throw LibraryUnavailable(unavailable(
                fileName_, VendorLibraryText::tr("%1（%2）")
                               .arg(QString::fromStdString(*problem), QString::fromStdString(path))
                               .toStdString()));
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* e = ::dlerror();
            throw LibraryUnavailable(
                unavailable(fileName_, e ? std::string(e) : VendorLibraryText::tr("未知原因").toStdString()));
        }
    }
    ::dlerror();
    void* f = ::dlsym(handle_, name);
    if (!f)
        throw LibraryUnavailable(unavailable(
            fileName_, VendorLibraryText::tr("找不到函数 %1").arg(QString::fromUtf8(name)).toStdString()));
    return f;
}
