#pragma once
// File-system services. Paths here are file-system paths: the bytes the file
// system holds (UTF-8 on a usual Linux system, but any bytes but NUL).
//
// Every file written for the user is published whole or not at all: its bytes
// go to an unnamed file in the target folder (O_TMPFILE; on file systems
// without it, a hidden temporary ".qrtool-<pid>-XXXXXX" that a later run of
// the same folder removes), are flushed to the disk, and only then get their
// name. A reader, or the user after a crash, sees the old file or the whole
// new one, never a part.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace files {

// The directory that holds the program file, without a trailing "/"; asked
// afresh on every call.
std::string runDirectory();

// Tests point the run directory at a folder of their own; "" restores the real one.
void setRunDirectoryForTests(const std::string& dir);

// dir + "/" + name.
std::string joinPath(std::string_view dir, std::string_view name);

bool exists(const std::string& path);
// True for a directory, following symbolic links.
bool isDirectory(const std::string& path);

// The error a read or write reports for a path that is not a regular file
// (a pipe, a device, a socket, a folder).
inline constexpr int kNotRegularFile = -1;

// The whole file, or nothing when it cannot be opened or read, is not a regular
// file, or is larger than maxBytes. Never waits on a pipe or a device. The errno
// of the failure goes to *error when given (kNotRegularFile, EFBIG for too large).
std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes, int* error = nullptr);

enum class WriteResult { Written, Exists, Failed };

struct WriteStatus {
    WriteResult result = WriteResult::Failed;
    int error = 0; // errno of the step that failed; 0 unless Failed

    explicit operator bool() const { return result == WriteResult::Written; }
    bool operator==(WriteResult r) const { return result == r; }
};

// Writes bytes under path, replacing the file there. A target that is not a
// regular file, or not writable (no write permission bit), is left alone and
// the call fails. A symbolic link at path is replaced by the file, not followed.
WriteStatus writeFileAtomic(const std::string& path, std::string_view bytes);

// Like writeFileAtomic, but never replaces anything: Exists when the name is
// taken, also when it is taken while the bytes are being written.
WriteStatus writeFileNew(const std::string& path, std::string_view bytes);

// When a pending file's bytes go to the disk: at once, or later through a
// FlushGroup (publish() flushes a file that is still unflushed).
enum class Flush { Now, Later };

class FlushGroup;

// A file's whole content on the disk in its target folder, flushed, but not yet
// visible under any name; publish() gives it its name. Dropped unpublished, it
// leaves nothing behind. Lets a batch flush many files at once (on several
// threads) and name them in its own order.
class PendingFile {
public:
    // Writes bytes for path and, unless told Later, flushes them; on failure
    // the status says why.
    PendingFile(const std::string& path, std::string_view bytes, Flush flush = Flush::Now);
    // An empty file for path whose bytes come in parts (append), so a large
    // file is never held whole; publish() flushes it first.
    explicit PendingFile(const std::string& path);
    // Adds bytes at the end; false (and the status says why) when the write
    // failed, after which the file is never published.
    bool append(std::string_view bytes);
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Failed when writing failed, else Written until published.
    const WriteStatus& status() const { return status_; }
    // Gives the file its name; with replace false, never replaces anything.
    WriteStatus publish(bool replace);

private:
    friend class FlushGroup;
    // fdatasync; false (and the status says why) when it failed.
    bool flushAlone();
    // After the flush: nothing here reads the bytes again.
    void dropCachedPages();
    void discard();

    std::string path_;
    std::string temporary_; // a named temporary, where the folder had no unnamed files
    int fd_ = -1;           // the unnamed file
    bool unflushed_ = false; // appended to since it was flushed
    unsigned long long flushTicket_ = 0; // its place among a FlushGroup's files; 0 before it is enlisted
    WriteStatus status_;
};

// Flushes many pending files with one flush of their file system (syncfs)
// instead of one fdatasync each, which waits for the disk once per file and
// does its writeback on the calling thread. A flush serves every file enlisted
// before it started, so files written on many threads and flushed in their
// own order mostly find themselves flushed already. A file on another file
// system than the group's folder is flushed alone; once a flush of the whole
// file system reports an error, every file is flushed alone from then on, so
// each failure is the file's own.
class FlushGroup {
public:
    // The folder whose file system the group flushes; a folder that cannot be
    // opened makes every file flush alone.
    explicit FlushGroup(const std::string& folder);
    ~FlushGroup();
    FlushGroup(const FlushGroup&) = delete;
    FlushGroup& operator=(const FlushGroup&) = delete;

    // Says that the file's bytes are written: a flush that starts from now on
    // covers them. Thread-safe.
    void enlist(PendingFile& file);
    // Returns once the file's bytes are on the disk (enlisting it first if it
    // was not); false (and the file's status says why) when they could not be
    // flushed. Thread-safe.
    bool flush(PendingFile& file);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Removes the hidden temporaries that runs of this program, since ended
// (killed, or on a crash), left in folder. Those of running processes stay.
void removeStaleTemporaries(const std::string& folder);

// True for a name this program gives its temporary files.
bool isTemporaryName(std::string_view fileName);

bool removeFile(const std::string& path);

// A file's identity (device and inode, following symbolic links), so files are
// compared by what they are, not by how their paths are spelled.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileId&) const = default;
};
std::optional<FileId> fileId(const std::string& path);

// The canonical absolute path (symbolic links, "." and ".." resolved); nothing
// when the path does not exist.
std::optional<std::string> realPath(const std::string& path);

} // namespace files
