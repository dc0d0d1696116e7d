// The qrtool program file. It is small on purpose: `qrtool --version` answers
// without loading anything, and every other start loads the program module
// (libqrtool_program.so, found through this file's run path: the build's lib/
// folder, or lib/<arch>/qrtool when installed) and runs it.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <dlfcn.h>
#include <fcntl.h>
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
        std::fputs(english() ? "qrtool: cannot write to standard output\n" : "qrtool: 无法写入标准输出\n", stderr);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    keepStandardStreamsTaken();
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0))
        return printVersion();
    void* program = ::dlopen("libqrtool_program.so", RTLD_NOW | RTLD_LOCAL);
    using Entry = int(int, char**);
    auto* entry = program ? reinterpret_cast<Entry*>(::dlsym(program, "qrtoolMain")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, english() ? "qrtool: cannot load the program module: %s\n" : "qrtool: 无法加载程序模块：%s\n",
                     ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}
