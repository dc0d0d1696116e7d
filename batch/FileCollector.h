#pragma once
// Which dropped files and folders become rows of batch recognition. Paths are
// kept as the file system's bytes from the walk to the open.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// The dropped text split into paths: at each CR LF, without an empty piece
// after the last one.
QStringList splitDropped(const QString& dropped);
std::vector<std::string> splitDropped(const std::string& dropped);

// True when the path's extension (the text after the last "." of the whole
// path) is one of jpg, jpeg, png, gif, tif, tiff, bmp and webp in any letter
// case, or when the path has no "." at all.
bool acceptedByFilter(std::string_view path);
inline bool acceptedByFilter(const QString& path) { return acceptedByFilter(path.toStdString()); }

// A folder that could not be listed, and why.
struct UnreadablePath {
    std::string path; // as the file system holds it
    int error;        // the errno value of opendir or readdir
};

struct CollectedPictures {
    std::vector<std::string> pictures;     // file-system paths, in order
    int skipped = 0;                       // files the filter passed over
    std::vector<UnreadablePath> unreadable; // folders that could not be listed, in order
};

// Files of the dropped paths in order; folders are walked depth first, entries
// sorted by name (byte order), every real folder visited once (links that loop
// are followed no further). A folder that cannot be listed (no permission, an
// input/output error) adds nothing and is named in `unreadable`; a file or link
// that cannot be read becomes a row like any other and fails at its reading.
// Only paths the filter accepts.
CollectedPictures collectPicturePaths(const std::vector<std::string>& paths);
// What the batch window says after a drop with folders it could not list:
// "无法读取 N 个文件夹：" and a line per folder with its reason.
QString unreadableMessage(const std::vector<UnreadablePath>& unreadable);

// The same for UTF-8 paths.
QStringList collectPictures(const QStringList& paths);
