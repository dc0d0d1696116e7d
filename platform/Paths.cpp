#include "Paths.h"

#include "Files.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QRTOOL_LIBRARY_SUBDIR
#define QRTOOL_LIBRARY_SUBDIR "lib/qrtool"
#endif

namespace paths {

namespace {

std::string fromQt(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// An absolute folder from the environment, or "" (the XDG rule: a relative
// value is ignored).
std::string absoluteFromEnvironment(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? value.toStdString() : std::string();
}

bool homeIsSet() {
    return !qEnvironmentVariableIsEmpty("HOME");
}

} // namespace

bool makeFolders(const std::string& path) {
    if (path.empty() || files::isDirectory(path)) return !path.empty();
    const std::string parent = parentOf(path);
    if (parent != path && !makeFolders(parent)) return false;
    return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && files::isDirectory(path));
}

std::string homeFolder() {
    if (homeIsSet()) return qgetenv("HOME").toStdString();
    // Without HOME, the account's own home: never "/" or the current folder,
    // which another user could share.
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string installedLibraryFolder() {
    return fromQt(
        QDir::cleanPath(QString::fromStdString(files::runDirectory()) + "/../" + QRTOOL_LIBRARY_SUBDIR));
}

bool portable() {
    const std::string dir = files::runDirectory();
    if (files::isDirectory(installedLibraryFolder())) return false;
    // A folder of another user's (a shared, world-writable one, or root running
    // a user's copy) is not ours to keep settings in: two users never share one.
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid() &&
           ::access(dir.c_str(), W_OK | X_OK) == 0;
}

namespace {

// An XDG base folder: the variable when it holds an absolute path (as
// QStandardPaths has it, but a relative value is ignored as the XDG rules say),
// else the folder under the home; "" without a home.
std::string xdgFolder(const char* variable, const char* underHome) {
    if (std::string xdg = absoluteFromEnvironment(variable); !xdg.empty()) return xdg;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + underHome;
}

} // namespace

std::string settingsFile() {
    if (portable()) return files::joinPath(files::runDirectory(), "config.ini");
    const std::string config = xdgFolder("XDG_CONFIG_HOME", "/.config");
    // No home at all: a path that cannot be written, so every write is reported.
    if (config.empty()) return "/nonexistent/qrtool/config.ini";
    return config + "/qrtool/config.ini";
}

bool makeSettingsFolder() {
    return makeFolders(parentOf(settingsFile()));
}

std::string defaultPictureFolder() {
    if (portable()) return files::runDirectory();
    std::string pictures;
    if (homeIsSet()) pictures = fromQt(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    if (pictures.empty()) {
        const std::string home = homeFolder();
        pictures = home.empty() ? std::string() : home + "/Pictures";
    }
    return pictures.empty() ? files::runDirectory() : pictures;
}

std::string dataFolder() {
    const std::string data = xdgFolder("XDG_DATA_HOME", "/.local/share");
    return data.empty() ? std::string() : data + "/qrtool";
}

std::string privateTemporaryFolder() {
    // Made once, on first use, by whichever thread asks first; the static goes
    // (and with it the folder and its files) when the process ends normally.
    static std::unique_ptr<QTemporaryDir> folder;
    static std::once_flag made;
    std::call_once(made, [] {
        // $TMPDIR (or /tmp); when that cannot be written, the usual others.
        for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
            auto dir = std::make_unique<QTemporaryDir>(base + "/qrtool-XXXXXX");
            if (dir->isValid()) {
                folder = std::move(dir);
                return;
            }
        }
    });
    return folder ? fromQt(folder->path()) : std::string();
}

std::string temporaryFile(const std::string& name) {
    const std::string dir = privateTemporaryFolder();
    return dir.empty() ? std::string() : files::joinPath(dir, name);
}

} // namespace paths
