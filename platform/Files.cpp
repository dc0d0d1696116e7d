#include "Files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {
std::mutex overrideMutex;
std::string runDirectoryOverride;
} // namespace

void setRunDirectoryForTests(const std::string& dir) {
    std::lock_guard lock(overrideMutex);
    runDirectoryOverride = dir;
}

std::string runDirectory() {
    {
        std::lock_guard lock(overrideMutex);
        if (!runDirectoryOverride.empty()) return runDirectoryOverride;
    }
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return ".";
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (true) {
        if (got == out.size()) {
            if (out.size() >= maxBytes) break;
            // The file may have grown since fstat.
            out.resize(std::min(maxBytes, out.size() + 65536));
        }
        ssize_t r = ::read(fd, out.data() + got, out.size() - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

namespace {

// Writes bytes to a fresh temporary file beside path; its name, or "" on failure.
std::string writeTemporary(const std::string& path, std::string_view bytes, const struct stat* old) {
    size_t slash = path.rfind('/');
    if (slash + 1 == path.size()) return {}; // names a folder, not a file
    std::string tmp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".qrtool-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return {};

    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno != EINTR) ok = false;
        } else {
            done += static_cast<size_t>(w);
        }
    }
    if (ok) {
        mode_t mode;
        if (old) {
            mode = old->st_mode & 07777;
        } else {
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return {};
    }
    return tmp;
}

} // namespace

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    struct stat old;
    const bool hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0)) return false;
    const std::string tmp = writeTemporary(path, bytes, hadOld ? &old : nullptr);
    if (tmp.empty()) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

WriteResult writeFileNew(const std::string& path, std::string_view bytes) {
    if (exists(path)) return WriteResult::Exists;
    const std::string tmp = writeTemporary(path, bytes, nullptr);
    if (tmp.empty()) return WriteResult::Failed;
    // link() refuses to replace, so a name taken meanwhile is never overwritten.
    const int r = ::link(tmp.c_str(), path.c_str());
    const int error = errno;
    ::unlink(tmp.c_str());
    if (r == 0) return WriteResult::Written;
    return error == EEXIST ? WriteResult::Exists : WriteResult::Failed;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

} // namespace files
