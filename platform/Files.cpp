#include "Files.h"
#include "FilesDetail.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <signal.h>
#include <stdio.h>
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

std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes, int* error) {
    auto fail = [&](int e) -> std::optional<std::string> {
        if (error) *error = e;
        return std::nullopt;
    };
    // O_NONBLOCK: opening a pipe or a device must never wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(kNotRegularFile);
    }
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(EFBIG);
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
            const int e = errno;
            ::close(fd);
            return fail(e);
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

namespace {

std::atomic<bool> haveUnnamedFiles{true}, haveRenameNoReplace{true};
std::atomic<int> wholeFlushError{0};

constexpr std::string_view kTemporaryPrefix = ".qrtool-";

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A fresh hidden name in folder for a temporary of this process.
std::string temporaryName(const std::string& folder) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = joinPath(folder, std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-");
    for (int i = 0; i < 10; ++i) name += digits[random() % 36];
    return name;
}

mode_t creationMode() {
    // The umask is process-wide; read it once, before any thread writes.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

bool writeAll(int fd, std::string_view bytes, int& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

// The errors with which a file system says it has no unnamed files.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

} // namespace

PendingFile::PendingFile(const std::string& path, std::string_view bytes, Flush flush) : PendingFile(path) {
    if (status_.result != WriteResult::Written) return;
    int error = 0;
    if (!writeAll(fd_, bytes, error)) {
        status_ = {WriteResult::Failed, error};
        discard();
        return;
    }
    unflushed_ = true;
    // Flushed before it gets a name: after a crash the name holds the whole file.
    if (flush == Flush::Now && flushAlone()) dropCachedPages();
}

bool PendingFile::flushAlone() {
    if (!unflushed_) return status_.result == WriteResult::Written;
    if (::fdatasync(fd_) != 0) {
        status_ = {WriteResult::Failed, errno};
        discard();
        return false;
    }
    unflushed_ = false;
    return true;
}

void PendingFile::dropCachedPages() {
    // The bytes are on the disk; nothing here reads them again, so their
    // cached copy goes now rather than pushing out what the desktop uses
    // (a batch writes hundreds of megabytes). Only once they are clean: for
    // dirty pages this would start their writeback on this thread.
    if (fd_ >= 0 && !unflushed_) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
}

bool PendingFile::append(std::string_view bytes) {
    if (status_.result != WriteResult::Written || fd_ < 0) return false;
    int error = 0;
    if (!writeAll(fd_, bytes, error)) {
        status_ = {WriteResult::Failed, error};
        discard();
        return false;
    }
    unflushed_ = true;
    return true;
}

PendingFile::PendingFile(const std::string& path) : path_(path) {
    status_ = {WriteResult::Failed, 0};
    if (path.empty() || path.back() == '/') {
        status_.error = EISDIR;
        return;
    }
    const std::string folder = folderOf(path);
    if (haveUnnamedFiles)
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, creationMode());
    else
        errno = EOPNOTSUPP;
    if (fd_ < 0 && noUnnamedFiles(errno)) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temporary_ = temporaryName(folder);
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creationMode());
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) temporary_.clear();
    }
    if (fd_ < 0) {
        status_.error = errno;
        return;
    }
    status_ = {WriteResult::Written, 0};
}

PendingFile::~PendingFile() { discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)), fd_(other.fd_),
      unflushed_(other.unflushed_), flushTicket_(other.flushTicket_), status_(other.status_) {
    other.fd_ = -1;
    other.temporary_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        fd_ = other.fd_;
        unflushed_ = other.unflushed_;
        flushTicket_ = other.flushTicket_;
        status_ = other.status_;
        other.fd_ = -1;
        other.temporary_.clear();
    }
    return *this;
}

void PendingFile::discard() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

// Links the unnamed file open at fd in under path.
WriteStatus linkUnnamed(int fd, const std::string& path, bool replace) {
    // Linking never replaces anything.
    if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return {WriteResult::Written, 0};
    if (errno != EEXIST) return {WriteResult::Failed, errno};
    if (!replace) return {WriteResult::Exists, 0};
    // Replacing: a hidden name first, then renamed over the old file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = temporaryName(folderOf(path));
        if (::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return {WriteResult::Failed, errno};
        }
        if (::rename(hidden.c_str(), path.c_str()) != 0) {
            const int e = errno;
            ::unlink(hidden.c_str());
            return {WriteResult::Failed, e};
        }
        return {WriteResult::Written, 0};
    }
    return {WriteResult::Failed, EEXIST};
}

// Renames the named temporary to path; on success the temporary is gone.
WriteStatus renameNamed(const std::string& temporary, const std::string& path, bool replace) {
    if (replace) {
        if (::rename(temporary.c_str(), path.c_str()) != 0) return {WriteResult::Failed, errno};
        return {WriteResult::Written, 0};
    }
    errno = EINVAL;
    if (haveRenameNoReplace && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return {WriteResult::Written, 0};
    if (errno == EEXIST) return {WriteResult::Exists, 0};
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return {WriteResult::Failed, errno};
    // Neither unnamed files nor a rename that refuses to replace (some network
    // file systems): claim the name first, then rename over the empty claim.
    const int claim = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0) return errno == EEXIST ? WriteStatus{WriteResult::Exists, 0} : WriteStatus{WriteResult::Failed, errno};
    ::close(claim);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(path.c_str());
        return {WriteResult::Failed, e};
    }
    return {WriteResult::Written, 0};
}

// Fails for an existing target that may not be replaced: not a regular file,
// or without any write permission bit.
WriteStatus replaceable(const std::string& path, struct stat& old, bool& hadOld) {
    hadOld = ::stat(path.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) return {WriteResult::Failed, kNotRegularFile};
    if (hadOld && (old.st_mode & 0222) == 0) return {WriteResult::Failed, EACCES};
    return {WriteResult::Written, 0};
}

} // namespace

WriteStatus PendingFile::publish(bool replace) {
    if (status_.result != WriteResult::Written) return status_;
    if (fd_ < 0) return {WriteResult::Failed, EBADF}; // published before
    // Flushed before it gets a name, as a file written whole is.
    if (unflushed_ && !flushAlone()) return status_;
    WriteStatus result;
    struct stat old;
    bool hadOld = false;
    if (replace && !(result = replaceable(path_, old, hadOld))) {
        discard();
        return status_ = result;
    }
    if (hadOld) ::fchmod(fd_, old.st_mode & 07777); // the new file keeps the old one's permissions
    if (temporary_.empty()) {
        result = linkUnnamed(fd_, path_, replace);
    } else {
        result = renameNamed(temporary_, path_, replace);
        if (result) temporary_.clear();
    }
    discard();
    if (!result) status_ = result;
    return result;
}

WriteStatus writeFileAtomic(const std::string& path, std::string_view bytes) {
    struct stat old;
    bool hadOld = false;
    if (WriteStatus s = replaceable(path, old, hadOld); !s) return s;
    PendingFile file(path, bytes);
    return file.publish(true);
}

WriteStatus writeFileNew(const std::string& path, std::string_view bytes) {
    if (exists(path)) return {WriteResult::Exists, 0};
    PendingFile file(path, bytes);
    return file.publish(false);
}

struct FlushGroup::State {
    int folder = -1; // an open descriptor on the group's file system
    dev_t device = 0;
    std::mutex mutex;
    std::condition_variable flushEnded;
    unsigned long long enlisted = 0;   // tickets handed out; guarded by mutex
    unsigned long long flushedUpTo = 0; // every ticket up to this is on the disk; guarded by mutex
    bool flushing = false;             // guarded by mutex
    bool failed = false;               // a whole flush reported an error; guarded by mutex
};

FlushGroup::FlushGroup(const std::string& folder) : state_(std::make_unique<State>()) {
    // Opened before any file of the group: syncfs on it reports every
    // writeback error of the file system since then.
    state_->folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (state_->folder >= 0 && ::fstat(state_->folder, &st) == 0) {
        state_->device = st.st_dev;
    } else if (state_->folder >= 0) {
        ::close(state_->folder);
        state_->folder = -1;
    }
}

FlushGroup::~FlushGroup() {
    if (state_->folder >= 0) ::close(state_->folder);
}

void FlushGroup::enlist(PendingFile& file) {
    std::lock_guard lock(state_->mutex);
    if (file.flushTicket_ == 0) file.flushTicket_ = ++state_->enlisted;
}

bool FlushGroup::flush(PendingFile& file) {
    if (file.status_.result != WriteResult::Written || file.fd_ < 0) return false;
    if (!file.unflushed_) return true;
    State& s = *state_;
    struct stat st;
    bool covered = false;
    if (s.folder >= 0 && ::fstat(file.fd_, &st) == 0 && st.st_dev == s.device) {
        std::unique_lock lock(s.mutex);
        if (file.flushTicket_ == 0) file.flushTicket_ = ++s.enlisted;
        while (!s.failed && s.flushedUpTo < file.flushTicket_) {
            if (s.flushing) {
                s.flushEnded.wait(lock);
                continue;
            }
            // This flush covers every file enlisted so far; files enlisted
            // while it runs wait for the next.
            s.flushing = true;
            const unsigned long long upTo = s.enlisted;
            lock.unlock();
            int error = ::syncfs(s.folder) == 0 ? 0 : errno;
            if (error == 0) error = wholeFlushError;
            lock.lock();
            s.flushing = false;
            // A failed flush does not say whose bytes were lost, and the next
            // one would not report the loss again.
            if (error != 0) s.failed = true;
            else s.flushedUpTo = upTo;
            s.flushEnded.notify_all();
        }
        covered = s.flushedUpTo >= file.flushTicket_;
    }
    if (covered) file.unflushed_ = false;
    const bool flushed = covered || file.flushAlone();
    if (flushed) file.dropCachedPages();
    return flushed;
}

bool isTemporaryName(std::string_view name) { return name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix; }

void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (!isTemporaryName(name)) continue;
        // ".qrtool-<pid>-<random>": the process that made it must be gone.
        const std::string_view rest = name.substr(kTemporaryPrefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos) continue;
        pid_t pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            if (c < '0' || c > '9' || pid > 100000000) {
                digits = false;
                break;
            }
            pid = pid * 10 + (c - '0');
        }
        if (!digits || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        const std::string path = joinPath(folder, name);
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::optional<FileId> fileId(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::optional<std::string> realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

namespace detail {
void setFileSystemLimitsForTests(FileSystemLimits limits) {
    haveUnnamedFiles = limits.unnamedFiles;
    haveRenameNoReplace = limits.renameNoReplace;
    wholeFlushError = limits.wholeFlushError;
}
} // namespace detail

} // namespace files
