#pragma once
// Which dropped files and folders become rows of batch recognition. Paths are
// kept as the file system's bytes from the walk to the open.

#include <QString>
#include <QStringList>
#include <string>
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

struct CollectedPictures {
    std::vector<std::string> pictures; // file-system paths, in order
    int skipped = 0;                   // files the filter passed over
};

// Files of the dropped paths in order; folders are walked depth first, entries
// sorted by name (byte order), every real folder visited once (links that loop
// are followed no further); unreadable folders add nothing. Only paths the
// filter accepts.
CollectedPictures collectPicturePaths(const std::vector<std::string>& paths);
// The same for UTF-8 paths.
QStringList collectPictures(const QStringList& paths);
