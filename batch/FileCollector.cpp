#include "FileCollector.h"

#include "ImageFiles.h"

#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <algorithm>

QStringList splitDropped(const QString& dropped) {
    QStringList paths = dropped.split("\r\n");
    if (!paths.isEmpty() && paths.last().isEmpty() && dropped.endsWith("\r\n")) paths.removeLast();
    return paths;
}

bool acceptedByFilter(const QString& path) {
    return QStringLiteral("jpg,png,gif,tif,bmp").contains(extensionOf(path));
}

namespace {

using FolderId = std::pair<dev_t, ino_t>;

void walk(const std::string& folder, std::set<FolderId>& seen, QStringList& out) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end()); // byte order
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        const std::string path = base + name;
        struct stat entry;
        if (::stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode))
            walk(path, seen, out);
        else
            out << QString::fromStdString(path);
    }
}

} // namespace

QStringList collectPictures(const QStringList& paths) {
    QStringList candidates;
    std::set<FolderId> seen;
    for (const QString& p : paths) {
        const std::string path = p.toStdString();
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            walk(path, seen, candidates);
        else
            candidates << p;
    }
    QStringList accepted;
    for (const QString& c : candidates)
        if (acceptedByFilter(c)) accepted << c;
    return accepted;
}
