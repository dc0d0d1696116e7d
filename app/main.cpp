// The qrtool program file. It is small on purpose: `qrtool --version` answers
// without loading anything; `qrtool encode` runs the encode fast path
// (libqrtool_fastencode.so, no toolkit at all) for a plain svg or pdf, else
// the encode module (libqrtool_encode.so, no widget toolkit) when that can make
// the picture;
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
#include <sys/wait.h>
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

// English when the messages locale starts with "en", as the program module
// reads it through Qt (this file loads no Qt): the first of LANGUAGE's list,
// else LC_ALL, LC_MESSAGES, LANG.
bool english() {
    if (const char* list = std::getenv("LANGUAGE"); list && *list) return std::strncmp(list, "en", 2) == 0;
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

// Whether this run opens the main window (no command: nothing, a picture to
// recognise, or the toolkit's own options), as the program module decides.
bool opensWindow(int argc, char* argv[]) {
    if (argc < 2) return true;
    const char* first = argv[1];
    if (std::strncmp(first, "--", 2) == 0 || std::strcmp(first, "-h") == 0 || std::strcmp(first, "-V") == 0)
        return false;
    if (first[0] == '-') return true;
    return ::access(first, F_OK) == 0 || std::strchr(first, '/') || std::strchr(first, '.');
}

// Runs a message program and waits for it; false when none could be started.
bool runMessageProgram(const std::vector<const char*>& argv) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::execvp(argv[0], const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

// Started from a file manager or a menu, a message on standard error is seen
// by no one: with a display, the reason also shows in a box. No widget toolkit
// is loaded yet (its loss may be the reason), so the desktop's own message
// programs show it; the last, xmessage, has no Chinese glyphs and is English.
void showInBox(const std::string& chinese, const std::string& englishText) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) return;
    const std::string& text = english() ? englishText : chinese;
    const char* title = english() ? "QR Tool" : "二维码工具";
    if (runMessageProgram({"zenity", "--error", "--no-markup", "--title", title, "--text", text.c_str(), nullptr}))
        return;
    if (runMessageProgram({"kdialog", "--title", title, "--error", text.c_str(), nullptr})) return;
    runMessageProgram({"xmessage", "-center", "-title", "QR Tool", englishText.c_str(), nullptr});
}

// The entry of a module, or null with the reason in error and the first
// folder looked in, in looked.
Entry* openModule(const char* file, const char* entry, std::string& error, std::string& looked) {
    void* module = nullptr;
    for (const std::string& folder : searchFolders()) {
        if (looked.empty()) looked = folder; // the run path's folder; the system's follow
        const std::string path = folder + "/" + file;
        if (::access(path.c_str(), F_OK) != 0) continue;
        if ((module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
        if (error.empty()) error = ::dlerror(); // the first copy found that does not load: its reason
    }
    if (!module) module = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!module && error.empty()) error = ::dlerror();
    auto* function = module ? reinterpret_cast<Entry*>(::dlsym(module, entry)) : nullptr;
    if (!function && error.empty()) error = ::dlerror();
    return function;
}

// The entry of a module; says why and returns null when it does not load. With
// box, the reason also shows in a box where a display exists.
Entry* load(const char* file, const char* entry, bool box) {
    std::string looked;
    std::string error;
    if (Entry* function = openModule(file, entry, error, looked)) return function;
    if (looked.empty()) looked = "-";
    const std::string chinese = std::string("qrtool: 无法加载 ") + file + "：" + error + "\n（查找的文件夹：" + looked +
                                "。请把整个程序文件夹一起复制，lib 文件夹要在 qrtool 旁边。）";
    const std::string englishText = std::string("qrtool: cannot load ") + file + ": " + error +
                                    "\n(searched in: " + looked +
                                    ". Copy the whole program folder: lib/ must stay beside qrtool.)";
    std::fprintf(stderr, "%s\n", english() ? englishText.c_str() : chinese.c_str());
    // The box has room for short lines only.
    if (box)
        showInBox(std::string("无法加载 ") + file + "：\n" + error + "\n\n查找的文件夹：" + looked +
                      "\n请把整个程序文件夹一起复制，lib 文件夹要在 qrtool 旁边。",
                  std::string("qrtool cannot load ") + file + ":\n" + error + "\n\nSearched in: " + looked +
                      "\nCopy the whole program folder: lib/ must stay beside qrtool.");
    return nullptr;
}

// What a module returns when it leaves the run to the next: the encode fast
// path to the encode module, the encode module to the program module.
constexpr int kDeclined = -1;

// The encode fast path's status, or kDeclined when it leaves the run to the
// encode module (also when it is missing: the encode module does all it does).
// Tests set QRTOOL_NO_FAST_ENCODE to compare the two.
int fastEncode(int argc, char* argv[]) {
    if (std::getenv("QRTOOL_NO_FAST_ENCODE")) return kDeclined;
    std::string error, looked;
    Entry* fast = openModule("libqrtool_fastencode.so", "qrtoolFastEncodeMain", error, looked);
    return fast ? fast(argc, argv) : kDeclined;
}

} // namespace

int main(int argc, char* argv[]) {
    keepStandardStreamsTaken();
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0))
        return printVersion();
    if (argc >= 2 && std::strcmp(argv[1], "encode") == 0) {
        if (const int status = fastEncode(argc, argv); status != kDeclined) return status;
        Entry* encode = load("libqrtool_encode.so", "qrtoolEncodeMain", false);
        if (!encode) return 1;
        const int status = encode(argc, argv);
        if (status != kDeclined) return status;
    }
    Entry* program = load("libqrtool_program.so", "qrtoolMain", opensWindow(argc, argv));
    return program ? program(argc, argv) : 1;
}
