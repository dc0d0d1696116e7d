#include "VendorLibrary.h"

#include "Files.h"
#include "SharedObjectCheck.h"
#include "Text.h"

#include <dlfcn.h>

namespace {
std::string unavailable(const std::string& file, const std::string& reason) {
    return "无法加载 " + file + "：" + reason;
}
} // namespace

void* VendorLibrary::function(const char* name) {
    std::lock_guard lock(mutex_);
    if (!handle_) {
        const std::string path = files::joinPath(files::runDirectory(), fileName_);
        if (!files::exists(path)) throw LibraryUnavailable(unavailable(fileName_, "文件不存在（" + path + "）"));
        if (auto problem = sharedObjectProblem(path)) throw LibraryUnavailable(unavailable(fileName_, *problem + "（" + path + "）"));
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* e = ::dlerror();
            throw LibraryUnavailable(unavailable(fileName_, e ? e : "未知原因"));
        }
    }
    ::dlerror();
    void* f = ::dlsym(handle_, name);
    if (!f) throw LibraryUnavailable(unavailable(fileName_, std::string("找不到函数 ") + name));
    return f;
}
