/*
 * Turns dropped or chosen paths into a list of picture files. Folders are walked depth-first, with
 * names in byte order. Every collected path then goes through the extension filter, and any path
 * it rejects is counted as skipped. A folder that cannot be opened or read is kept with its errno,
 * and unreadableMessage makes these into one message. stat follows links, so a folder reached
 * twice is walked only once, keyed by its device and inode.
 */
#include "FileCollector.h"

#include "Files.h"
#include "Reasons.h"
#include "Text.h"

#include <QCoreApplication>
#include <cerrno>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <algorithm>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct FileCollectorText {
    Q_DECLARE_TR_FUNCTIONS(FileCollectorText)
};

} // namespace

QStringList splitDropped(const QString& dropped) {
    // A trailing CR LF would leave an empty last item, so it is dropped: "a\r\nb\r\n" gives ["a",
    // "b"], while "" gives [""].
    QStringList paths = dropped.split("\r\n");
    if (!paths.isEmpty() && paths.last().isEmpty() && dropped.endsWith("\r\n")) paths.removeLast();
    return paths;
}

std::vector<std::string> splitDropped(const std::string& dropped) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (true) {
        const size_t end = dropped.find("\r\n", start);
        if (end == std::string::npos) {
            // Gives the same results as the QString form: a trailing CR LF adds no empty path, and
            // an empty input still yields one empty path.
            if (start < dropped.size() || paths.empty()) paths.push_back(dropped.substr(start));
            return paths;
        }
        paths.push_back(dropped.substr(start, end - start));
        start = end + 2;
    }
}

bool acceptedByFilter(std::string_view path) {
    const size_t dot = path.rfind('.');
    // A path with no dot is accepted. Otherwise the extension is folded to ASCII lower case before
    // the check, so "photo.JPG" matches "jpg".
    if (dot == std::string_view::npos) return true;
    std::string extension(path.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* accepted : {"jpg", "jpeg", "png", "gif", "tif", "tiff", "bmp", "webp"})
        if (extension == accepted) return true;
    return false;
}

namespace {

using FolderId = std::pair<dev_t, ino_t>;

void walk(const std::string& folder, std::set<FolderId>& seen, std::vector<std::string>& out,
          std::vector<UnreadablePath>& unreadable) {
    struct stat st;
    // The seen set stops a linked folder that points back up the tree from being walked again.
    if (::stat(folder.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        unreadable.push_back({folder, errno});
        return;
    }
    std::vector<std::string> names;
    while (true) {
        // errno is cleared first because readdir returns null both at the end and on an error.
        errno = 0;
        dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0) unreadable.push_back({folder, errno});
            break;
        }
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end()); // byte order
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = base + name;
        struct stat entry;
        // An entry whose stat fails is still collected as a file and then goes to the filter.
        if (::stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode))
            walk(path, seen, out, unreadable);
        else
            out.push_back(path);
    }
}

} // namespace

CollectedPictures collectPicturePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> candidates;
    std::set<FolderId> seen;
    CollectedPictures out;
    for (const std::string& path : paths) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            walk(path, seen, candidates, out.unreadable);
        else
            candidates.push_back(path);
    }
    // Named files are filtered too, so skipped counts both named files and files found in folders.
    for (std::string& c : candidates) {
        if (acceptedByFilter(c))
            out.pictures.push_back(std::move(c));
        else
            ++out.skipped;
    }
    return out;
}

QString unreadableMessage(const std::vector<UnreadablePath>& unreadable) {
    QString message = FileCollectorText::tr("无法读取 %1 个文件夹：").arg(unreadable.size());
    for (const UnreadablePath& u : unreadable)
        message +=
            FileCollectorText::tr("\n%1（%2）").arg(text::displayPath(u.path), reasons::fromErrno(u.error));
    return message;
}

// Only the pictures are kept; the skipped count and the unreadable folders are dropped.
QStringList collectPictures(const QStringList& paths) {
    std::vector<std::string> fs;
    for (const QString& p : paths) fs.push_back(p.toStdString());
    QStringList out;
    for (const std::string& p : collectPicturePaths(fs).pictures) out << QString::fromStdString(p);
    return out;
}
