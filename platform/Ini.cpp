#include "Ini.h"

#include "Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ini {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

struct Line {
    size_t begin;   // offset of the first byte of the line
    size_t end;     // offset just past the line's text (before CR LF / LF)
    size_t next;    // offset of the next line
};

std::vector<Line> splitLines(std::string_view file) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t lf = file.find('\n', pos);
        size_t next = lf == std::string_view::npos ? file.size() : lf + 1;
        size_t end = lf == std::string_view::npos ? file.size() : lf;
        if (end > pos && file[end - 1] == '\r') --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

// The section name when the line is a section header.
bool sectionName(std::string_view line, std::string_view& name) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return false;
    size_t close = line.find(']');
    name = trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

bool keyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return true;
}

struct Found {
    bool section = false;
    size_t sectionEnd = 0;        // offset just past the section's last non-blank line
    bool key = false;
    Line keyLine{};
};

Found locate(std::string_view file, std::string_view section, std::string_view key) {
    Found f;
    bool inside = false;
    for (const Line& l : splitLines(file)) {
        std::string_view text = file.substr(l.begin, l.end - l.begin);
        std::string_view name;
        if (sectionName(text, name)) {
            if (inside) break; // the first matching section ends here
            if (name == section) {
                inside = true;
                f.section = true;
                f.sectionEnd = l.next;
            }
            continue;
        }
        if (!inside) continue;
        if (!trim(text).empty()) f.sectionEnd = l.next;
        std::string_view k, v;
        if (keyValue(text, k, v) && k == key) {
            f.key = true;
            f.keyLine = l;
            break;
        }
    }
    return f;
}

// Ends the last line of out, when it has one, with CR LF; a file whose last line
// ends in a lone CR gets the LF that makes it a line end.
void endLine(std::string& out) {
    if (out.empty() || out.back() == '\n') return;
    out.append(out.back() == '\r' ? "\n" : "\r\n");
}

// The file a write goes to: the target of a symbolic link, so a linked
// config.ini is updated where it lives.
std::string writeTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (auto real = files::realPath(path)) return *real;
    }
    return path;
}

// Holds an advisory lock on the file's folder, so the read-modify-write of
// two processes never interleave and no write is lost.
class FolderLock {
public:
    explicit FolderLock(const std::string& file) {
        const size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

std::string valueIn(std::string_view file, std::string_view section, std::string_view key) {
    Found f = locate(file, section, key);
    if (!f.key) return {};
    std::string_view k, v;
    keyValue(file.substr(f.keyLine.begin, f.keyLine.end - f.keyLine.begin), k, v);
    size_t nul = v.find('\0');
    if (nul != std::string_view::npos) v = v.substr(0, nul);
    return std::string(v);
}

std::string withValue(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view value) {
    // A value never adds a line (or a key) to the file.
    value = value.substr(0, value.find_first_of("\r\n"));
    std::string entry;
    entry.append(key).append("=").append(value);
    Found f = locate(file, section, key);
    std::string out;
    if (f.key) {
        out.append(file.substr(0, f.keyLine.begin)).append(entry).append(file.substr(f.keyLine.end));
        return out;
    }
    if (f.section) {
        std::string_view before = file.substr(0, f.sectionEnd);
        out.append(before);
        endLine(out);
        out.append(entry).append("\r\n").append(file.substr(f.sectionEnd));
        return out;
    }
    out.append(file);
    endLine(out);
    out.append("[").append(section).append("]\r\n").append(entry).append("\r\n");
    return out;
}

std::string read(const std::string& path, std::string_view section, std::string_view key) {
    auto bytes = files::readFile(path, kMaxFileBytes);
    if (!bytes) return {};
    return valueIn(*bytes, section, key);
}

bool write(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
    const std::string target = writeTarget(path);
    const FolderLock lock(target);
    std::string old;
    if (files::exists(target)) {
        auto bytes = files::readFile(target, kMaxFileBytes);
        if (!bytes) return false; // unreadable, too large or not a file: leave it whole
        old = std::move(*bytes);
    }
    return static_cast<bool>(files::writeFileAtomic(target, withValue(old, section, key, value)));
}

} // namespace ini
