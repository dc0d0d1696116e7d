#pragma once
// Which dropped files and folders become rows of batch recognition.

#include <QString>
#include <QStringList>

// The dropped text split into paths: at each CR LF, without an empty piece
// after the last one.
QStringList splitDropped(const QString& dropped);

// True when the path's extension (text after the last ".", "" when none) occurs
// in "jpg,png,gif,tif,bmp", compared exactly (so upper case fails).
bool acceptedByFilter(const QString& path);

// Files of the dropped paths in order; folders are walked depth first, entries
// sorted by name, every real folder visited once (links that loop are followed
// no further); unreadable folders add nothing. Only paths the filter accepts.
QStringList collectPictures(const QStringList& paths);
