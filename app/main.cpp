// The qrtool program file. It is small on purpose: `qrtool --version` answers
// without loading anything; `qrtool encode` runs the encode module
// (libqrtool_encode.so, no widget toolkit) when that can make the picture;
// everything else runs the program module (libqrtool_program.so). Both are
// found through this file's run path: the build's lib/ folder, or
// lib/<arch>/qrtool when installed.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// A standard stream that was closed gets /dev/null opened read-only in its
// place, so no file the program opens takes its number, and writes to a closed
// standard output fail (and are reported) instead of landing in that file.
void keepStandardStreamsTaken() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1) {
            const int opened = ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
            if (opened != fd && opened >= 0) ::close(opened);
        }
}

// English when the messages locale starts with "en", as the program module says.
bool english() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "en", 2) == 0;
    }
    return false;
}

int printVersion() {
    if (std::printf("qrtool %s\n", QRTOOL_VERSION) < 0 || std::fflush(stdout) != 0) {
        std::fputs(english() ? "qrtool: cannot write to standard output\n" : "qrtool: 无法写入标准输出\n",
                   stderr);
        return 1;
    }
    return 0;
}

using Entry = int(int, char**);

// The folders the loader searches for this file's own libraries, its run path
// first. Modules are opened by their full path in these folders: a loader
// wrapped by a sanitizer would not apply this file's run path to dlopen.
std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    void* self = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size;
    if (!self || ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) return folders;
    auto* info = static_cast<Dl_serinfo*>(std::malloc(size.dls_size));
    if (info && ::dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && ::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
        for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
    std::free(info);
    return folders;
}

// The entry of a module; says why and returns null when it does not load.
Entry* load(const char* file, const char* entry) {
    void* module = nullptr;
    for (const std::string& folder : searchFolders()) {
        const std::string path = folder + "/" + file;
        if (::access(path.c_str(), F_OK) == 0 && (module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
    }
    if (!module) module = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    auto* function = module ? reinterpret_cast<Entry*>(::dlsym(module, entry)) : nullptr;
    if (!function)
        std::fprintf(stderr, english() ? "qrtool: cannot load %s: %s\n" : "qrtool: 无法加载 %s：%s\n", file,
                     ::dlerror());
    return function;
}

// What the encode module returns when the picture needs the program module.
constexpr int kNeedsProgram = -1;

} // namespace

int main(int argc, char* argv[]) {
    keepStandardStreamsTaken();
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0))
        return printVersion();
    if (argc >= 2 && std::strcmp(argv[1], "encode") == 0) {
        Entry* encode = load("libqrtool_encode.so", "qrtoolEncodeMain");
        if (!encode) return 1;
        const int status = encode(argc, argv);
        if (status != kNeedsProgram) return status;
    }
    Entry* program = load("libqrtool_program.so", "qrtoolMain");
    return program ? program(argc, argv) : 1;
}
