/*
 * Finds the camera module's two entry functions by name at run time and calls through them.
 * cameraModule opens the shared library once and keeps the handle and the load error in function
 * statics, so every later call gets the same result without a retry; entry looks a symbol up in
 * that handle. newWindow prefers a function handed over through useLinked and then never touches
 * the library.
 */
#include "CameraModule.h"

#include "CommandText.h"

#include <QFileInfo>
#include <dlfcn.h>

namespace {

// Set by useLinked; while null, newWindow looks qrtoolCameraWindow up in the module.
camera_module::WindowEntry* linkedWindow = nullptr;

constexpr char kModuleFile[] = "libqrtool_camera.so";

// The module beside the file this code is in (the program module), else as the
// loader finds it; null with why set when neither loads. Opened once, kept.
void* cameraModule(QString* why) {
    static void* module = nullptr;
    static QString reason;
    static bool tried = false;
    if (!tried) {
        tried = true;
        Dl_info self{};
        // dladdr on a function of this file gives the path of the file that holds it, and that
        // file's folder is searched first.
        if (::dladdr(reinterpret_cast<void*>(&cameraModule), &self) && self.dli_fname) {
            const QString beside = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + '/' +
                                   QString::fromLatin1(kModuleFile);
            if (QFileInfo::exists(beside)) {
                module = ::dlopen(QFile::encodeName(beside).constData(), RTLD_NOW | RTLD_LOCAL);
                if (!module) reason = QString::fromLocal8Bit(::dlerror());
            }
        }
        if (!module) module = ::dlopen(kModuleFile, RTLD_NOW | RTLD_LOCAL);
        // A failure of the file beside keeps its own error; the fallback's dlerror is used only
        // when nothing was tried beside.
        if (!module && reason.isEmpty()) reason = QString::fromLocal8Bit(::dlerror());
    }
    if (!module && why)
        *why = CommandText::tr("无法加载摄像头模块 %1：%2")
                   .arg(QString::fromLatin1(kModuleFile), reason);
    return module;
}

template <class Function> Function* entry(const char* name, QString* why) {
    void* module = cameraModule(why);
    if (!module) return nullptr;
    auto* function = reinterpret_cast<Function*>(::dlsym(module, name));
    if (!function && why)
        *why = CommandText::tr("摄像头模块 %1 缺少 %2")
                   .arg(QString::fromLatin1(kModuleFile), QString::fromLatin1(name));
    return function;
}

} // namespace

namespace camera_module {

QWidget* newWindow(QWidget* parent, const std::function<void(const QString&)>& chosen, QString* why) {
    auto* open = linkedWindow ? linkedWindow : entry<WindowEntry>("qrtoolCameraWindow", why);
    return open ? open(parent, &chosen) : nullptr;
}

int scan(const cli::CommandSpec& spec, const QStringList& args, const cli::Io& io) {
    QString why;
    auto* run = entry<ScanEntry>("qrtoolScanMain", &why);
    if (!run) {
        cli::tell(io, "qrtool: " + why);
        return kExitFailure;
    }
    return run(&spec, &args, &io);
}

void useLinked(WindowEntry* window) {
    linkedWindow = window;
}

} // namespace camera_module
