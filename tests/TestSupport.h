/*
 * Helpers the test programs share. TempRunDir points the program's run directory at a fresh
 * temporary folder for a fixture's lifetime. readAll and writeAll move whole files. The PrintTo
 * overloads let googletest print Qt strings readably in failure messages.
 */
#pragma once
// Helpers shared by the test programs.

#include "Files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

// A fresh folder that is also the run directory for the test's duration.
class TempRunDir {
public:
    // dir_ is constructed before this body runs, so the path handed over already names an existing
    // folder.
    TempRunDir() { files::setRunDirectoryForTests(dir_.path().toStdString()); }
    ~TempRunDir() { files::setRunDirectoryForTests(""); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + "/" + name; }

private:
    QTemporaryDir dir_;
};

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing or unreadable file yields an empty array, which callers cannot tell apart from an
    // empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

// Effective user id 0; tests use it to drop privileges where root would pass permission checks
// anyway.
inline bool runningAsRoot() { return ::geteuid() == 0; }

#include <QStringList>
#include <ostream>

// Readable failures for Qt's strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Prints as {"a", "b"} with each element quoted, so an empty list shows as {}.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "{";
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << "}";
}
